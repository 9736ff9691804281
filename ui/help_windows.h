// The "Справка" menu's windows: the keys as they are bound now, and what
// the program is (version, licence, where it keeps its files).
#pragma once

#include <QList>
#include <QString>

#include "core/settings/game_folders.h"
#include "core/settings/key_bindings.h"

class QAction;
class QMenuBar;
class QMessageBox;
class QWidget;

namespace quorvex {

// The keys as a table (rich text): the player's keys from `bindings`
// (moving, standing, spells, weapons), then every menu item of `menuBar`
// that has a key, under its menu's name. Key names as the settings window
// writes them.
QString KeysText(const KeyBindings& bindings, const QMenuBar* menuBar);

// What "О программе" says: the version, the licence and the folders of the
// settings, the logs and recordings and the game's own files.
QString AboutText(const GameFolders& folders);

// The windows with those texts, open beside `parent` (not modal: the game
// goes on) until they are closed; each is deleted when it closes.
QMessageBox* ShowKeysWindow(QWidget& parent, const KeyBindings& bindings, const QMenuBar* menuBar);
QMessageBox* ShowAboutWindow(QWidget& parent, const GameFolders& folders);

}  // namespace quorvex
