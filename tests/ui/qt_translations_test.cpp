// Qt's own texts (the standard dialogs) in Russian.
#include "ui/qt_translations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include "tests/ui/ui_support.h"

namespace quorvex {
namespace {

// Installs the translations for one test and takes them away after it, so
// the other tests see what they always saw.
struct Translated {
  QTranslator* translator = InstallQtTranslations(test::App());
  ~Translated() {
    if (translator != nullptr) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
};

TEST(QtTranslations, StandardTextsAreRussian) {
  Translated russian;
  ASSERT_NE(russian.translator, nullptr) << "qtbase_ru.qm not found (Debian package qt6-translations-l10n)";
  EXPECT_FALSE(russian.translator->isEmpty());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Open"), QString::fromUtf8("Открыть"));

  // The campaign open dialog, as the main window makes it.
  QFileDialog dialog(nullptr, QString::fromUtf8("Открыть кампанию"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QStringList texts;
  for (const QAbstractButton* b : buttons->buttons()) texts << b->text().remove(QLatin1Char('&'));
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Открыть"))) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Отмена"))) << texts.join(QLatin1Char('|')).toStdString();
  QStringList labels;
  for (const QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
  EXPECT_FALSE(labels.contains(QStringLiteral("Look in:"))) << labels.join(QLatin1Char('|')).toStdString();
}

TEST(QtTranslations, MissingCatalogueLeavesQtInEnglish) {
  test::App();
  test::TempGameDir empty;
  EXPECT_EQ(InstallQtTranslations(test::App(), QString::fromStdString(empty.Path())), nullptr);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace quorvex
