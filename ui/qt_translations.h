// Qt's own texts in Russian: the buttons and labels of the standard dialogs
// (the campaign open dialog, message boxes, input boxes) and of the
// controls' context menus, so that they speak the language of the rest of
// the game whatever the system's language. The translations come from
// Debian's qt6-translations-l10n.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace quorvex {

// Loads Qt's Russian catalogue from `folder` (default: the folder Qt's
// installation keeps its translations in) and installs it into app, which
// owns it. Returns it, or nullptr when the catalogue is missing or
// unreadable (Qt's texts then stay in English).
QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& folder = QString());

}  // namespace quorvex
