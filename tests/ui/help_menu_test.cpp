// "Справка": the keys as bound now and what the program is; the icon and the
// desktop entry's name the desktop knows the program by.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "tests/ui/ui_support.h"
#include "ui/game_icon.h"
#include "ui/main_window.h"
#include "ui/virtual_keys.h"

namespace quorvex {
namespace {

using test::App;

// A window's text as it reads, table cells and lines apart by white space.
QString Plain(const QString& richText) {
  QTextDocument document;
  document.setHtml(richText);
  return document.toPlainText().simplified();
}

// Whether `what` is followed by the key's name in the text.
bool Says(const QString& text, const QString& what, uint16_t key) {
  const QRegularExpression pattern(QRegularExpression::escape(what) + QStringLiteral("\\s+") +
                                   QRegularExpression::escape(ShortcutText(key)) + QStringLiteral("(\\s|$)"));
  return pattern.match(text).hasMatch();
}

TEST(HelpMenu, F1ShowsTheKeysAsBoundNow) {
  test::Window w;
  KeyBindings keys;
  keys.DirectionKeys[0] = 'W';
  keys.DirectionKeys[4] = ShortcutShift | 'S';
  keys.SpellKeys[1] = 'Q';
  keys.WeaponKeys[2] = ShortcutCtrl | '3';
  w.main.SetKeyBindings(&keys);
  (void)w.main.winId();  // the window exists, not shown
  w.Key(Qt::Key_F1);
  auto* box = w.main.findChild<QMessageBox*>(QStringLiteral("KeysWindow"));
  ASSERT_NE(box, nullptr) << "F1 opens the keys";
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Клавиши"));
  EXPECT_FALSE(box->isModal()) << "the game goes on beside it";
  const QString text = Plain(box->text());
  const struct {
    const char* what;
    uint16_t key;
  } rows[] = {
      {"Вверх", 'W'},
      {"Вправо", 39},
      {"На месте", ShortcutShift | 'S'},
      {"Заклинание 1", 36},
      {"Заклинание 2", 'Q'},
      {"Оружие 3", ShortcutCtrl | '3'},
      {"Оружие 10", '0'},
      {"Начать заново", ' '},
      {"Настройки", 0x78},
      {"Во весь экран", 0x7A},
      {"Клавиши", 0x70},
      {"Выход", ShortcutCtrl | 'Q'},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(Says(text, QString::fromUtf8(row.what), row.key))
        << row.what << " " << ShortcutText(row.key).toStdString() << " in: " << text.toStdString();
  }
  box->close();
  QTest::qWait(0);
}

TEST(HelpMenu, AboutSaysVersionLicenceAndFolders) {
  test::Window w;
  w.main.actionAbout()->trigger();
  auto* box = w.main.findChild<QMessageBox*>(QStringLiteral("AboutWindow"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8("О программе"));
  const QString text = Plain(box->text());
  const GameFolders& folders = w.main.Folders();
  ASSERT_FALSE(folders.settings.empty());
  for (const QString& expected :
       {QStringLiteral("Quorvex " QUORVEX_VERSION), QStringLiteral("GPL-3.0-or-later"),
        QString::fromStdString(folders.settings), QString::fromStdString(w.game->UserDir + "/Log"),
        QString::fromStdString(folders.share)}) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in: " << text.toStdString();
  }
  box->close();
}

// Icons of every size the build draws beside bin/, or an installed game's
// under share/icons/hicolor from bin/ or games/.
TEST(HelpMenu, WindowIconFromTheBuildOrTheInstall) {
  App();
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const auto draw = [&](const QString& folder, int size) {
    ASSERT_TRUE(QDir().mkpath(root.filePath(folder + QStringLiteral("/%1x%1/apps").arg(size))));
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(root.filePath(folder + QStringLiteral("/%1x%1/apps/quorvex.png").arg(size))));
  };
  draw(QStringLiteral("build/icons"), 16);
  draw(QStringLiteral("build/icons"), 48);
  draw(QStringLiteral("usr/share/icons/hicolor"), 32);
  for (const char* bin : {"build/bin", "usr/games", "usr/bin", "elsewhere/bin"}) ASSERT_TRUE(QDir(root.path()).mkpath(bin));

  const struct {
    const char* exeDir;
    QList<QSize> sizes;
  } cases[] = {
      {"build/bin", {QSize(16, 16), QSize(48, 48)}},
      {"usr/games", {QSize(32, 32)}},
      {"usr/bin", {QSize(32, 32)}},
  };
  for (const auto& c : cases) {
    QList<QSize> sizes = GameIcon(root.filePath(QLatin1String(c.exeDir))).availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, c.sizes) << c.exeDir;
  }
}

// The desktop entry the program names is the one the package installs, and
// its icon is the one the program loads.
TEST(HelpMenu, DesktopEntryNameAndIconMatchThePackage) {
  QGuiApplication& app = App();
  SetDesktopIdentity(app);
  EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.quorvex.Quorvex"));
  const QString entry = QStringLiteral(QUORVEX_TEST_FIXTURES "/../../packaging/") +
                        QGuiApplication::desktopFileName() + QStringLiteral(".desktop");
  ASSERT_TRUE(QFile::exists(entry)) << entry.toStdString();
  QSettings desktop(entry, QSettings::IniFormat);
  EXPECT_EQ(desktop.value(QStringLiteral("Desktop Entry/Icon")).toString(), QLatin1String(IconName));
}

}  // namespace
}  // namespace quorvex
