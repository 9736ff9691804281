// The script pane through real keys: undo a word or a line at a time, F8
// reading the whole script and the objects' commands, the pane lifted to the
// window's full height.
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>

#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/script_check.h"
#include "ui/editor/script_pane.h"

namespace quorvex::editor::test {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct Opened : Editor {
  QTemporaryDir dir;
  QString path;
  Opened(const std::string& campaign, const std::string& script) {
    path = dir.filePath(QStringLiteral("c.mmc"));
    WriteFile(path, campaign);
    WriteFile(path + QStringLiteral(".txt"), script);
    EXPECT_EQ(window.OpenFile(path, true), QString());
  }
  ScriptPane& pane() { return window.scriptPane(); }
  // Puts the text cursor at the end of the script and gives the pane the keys.
  void TypeAtEnd(const QString& keys) {
    QTextCursor end = pane().editor()->textCursor();
    end.movePosition(QTextCursor::End);
    pane().editor()->setTextCursor(end);
    pane().editor()->setFocus();
    QTest::keyClicks(pane().editor(), keys);
  }
  void Undo() { QTest::keyClick(pane().editor(), Qt::Key_Z, Qt::ControlModifier); }
  std::string Script() { return window.document().script(); }
};

const std::string OneMap = WriteCampaignData(CampaignData{{NewMap("Map")}});

// Nine lines typed, then undone: a word at a time within a line, never all
// at once (one Ctrl+Z used to empty the whole script).
TEST(ScriptPane, UndoTakesBackAWordOrALineAtATime) {
  Opened e(OneMap, "");
  e.TypeAtEnd(QStringLiteral("global int, 'n', 0;"));
  for (int line = 2; line <= 9; ++line) {
    QTest::keyClick(e.pane().editor(), Qt::Key_Return);
    QTest::keyClicks(e.pane().editor(), QStringLiteral("inc n;"));
  }
  const std::string typed = e.Script();
  ASSERT_EQ(std::count(typed.begin(), typed.end(), '\n'), 8);
  // Each Ctrl+Z takes back one of: "n;", "inc ", the line break.
  const std::vector<std::string> expected = {
      typed.substr(0, typed.size() - 2),
      typed.substr(0, typed.size() - 6),
      typed.substr(0, typed.size() - 8),
  };
  for (const std::string& after : expected) {
    e.Undo();
    EXPECT_EQ(e.Script(), after);
  }
  // Redo gives the word back; the steps stay as they were typed.
  QTest::keyClick(e.pane().editor(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(e.Script(), expected[1]);
  // Typing again after an undo is a step of its own.
  QTest::keyClicks(e.pane().editor(), QStringLiteral("dec"));
  e.Undo();
  EXPECT_EQ(e.Script(), expected[1]);
  // Three steps a line: Ctrl+Z as often takes back the other lines, to the first.
  for (int i = 0; i < 8 * 3 - 2; ++i) e.Undo();
  EXPECT_EQ(e.Script(), "global int, 'n', 0;");
}

// Backspaces in a row are one step, and a word typed where the cursor jumped
// to is another.
TEST(ScriptPane, DeletionsInARowAreOneStepAndAJumpStartsAnother) {
  Opened e(OneMap, "msg 'abc';\r\n");
  e.TypeAtEnd(QStringLiteral("inc"));
  for (int i = 0; i < 3; ++i) QTest::keyClick(e.pane().editor(), Qt::Key_Backspace);
  EXPECT_EQ(e.Script(), "msg 'abc';\r\n");
  QTextCursor start = e.pane().editor()->textCursor();
  start.movePosition(QTextCursor::Start);
  e.pane().editor()->setTextCursor(start);
  QTest::keyClicks(e.pane().editor(), QStringLiteral("x"));
  EXPECT_EQ(e.Script(), "xmsg 'abc';\r\n");
  e.Undo();
  EXPECT_EQ(e.Script(), "msg 'abc';\r\n");
  e.Undo();  // the three backspaces
  EXPECT_EQ(e.Script(), "msg 'abc';\r\ninc");
  e.Undo();
  EXPECT_EQ(e.Script(), "msg 'abc';\r\n");
  EXPECT_FALSE(e.window.document().IsModified());
}

// F8 reads every function and every object's command; the start section's
// run is not the only check any more.
TEST(ScriptPane, F8FindsFaultsInFunctionsAndObjectCommands) {
  EdMap map = NewMap("Map");
  map.levels[0].objects = {EdObject{7, 0, 5, 5, {1, 0, 0, 0, 0, 0}, "coin;"},
                           EdObject{7, 0, 6, 5, {1, 0, 0, 0, 0, 0}, "gotkye;"}};
  const std::string campaign = WriteCampaignData(CampaignData{{map}});
  const std::string script = "global int, 'coins', 0;\r\n@coin;\r\ninc coins;\r\nmsg 'ok';\r\n@key;\r\n"
                             "mov can_walk, 0;\r\ngotkye;\r\n";
  Opened e(campaign, script);
  QTest::keyClick(&e.window, Qt::Key_F8);
  const QString result = e.pane().result()->text();
  EXPECT_EQ(result, U("Функция «key», строка 7, столбец 1: Недопустимая команда: gotkye\n"
                      "Карта 1 «Map», уровень 0: команда объекта 7.0 в (6, 5), символ 1: Недопустимая команда: gotkye"));
  // The cursor is on the function's fault.
  EXPECT_EQ(e.pane().editor()->textCursor().blockNumber(), 6);
  EXPECT_EQ(e.pane().editor()->textCursor().positionInBlock(), 0);
  EXPECT_TRUE(e.pane().isVisible());

  // Fixed, the check reads clean.
  e.pane().editor()->setPlainText(QStringLiteral("global int, 'coins', 0;\n@coin;\ninc coins;\n@gotkye;\nmsg 'a';"));
  EXPECT_EQ(e.pane().Check(), QString());
  EXPECT_EQ(e.pane().result()->text(),
            U("Начало сценария выполнено, весь сценарий и команды объектов прочитаны: ошибок нет."));
}

// Many faults: the first few in the pane, every one in its tooltip.
TEST(ScriptPane, ALongFaultListShowsItsFirstFewAndKeepsTheRest) {
  std::string script = "@f;\r\n";
  for (int i = 1; i <= 9; ++i) script += "bad" + std::to_string(i) + ";\r\n";
  Opened e(OneMap, script);
  EXPECT_EQ(e.pane().Check(), U("Функция «f», строка 2, столбец 1: Недопустимая команда: bad1"));
  const QStringList shown = e.pane().result()->text().split(QLatin1Char('\n'));
  ASSERT_EQ(shown.size(), 7);
  EXPECT_EQ(shown[5], U("Функция «f», строка 7, столбец 1: Недопустимая команда: bad6"));
  EXPECT_EQ(shown[6], U("... и ещё 3 (все - в подсказке)"));
  const QStringList all = e.pane().result()->toolTip().split(QLatin1Char('\n'));
  ASSERT_EQ(all.size(), 9);
  EXPECT_EQ(all[8], U("Функция «f», строка 10, столбец 1: Недопустимая команда: bad9"));
}

// A start section that never ends stops at the interpreter's statement
// limit; the rest of the script is still read.
TEST(ScriptPane, AnEndlessStartSectionStopsAndTheRestIsRead) {
  Opened e(OneMap, "global int, 'n', 0;\r\nwhile 1, inc n;\r\n@f;\r\nnope;\r\n");
  const QString first = e.pane().Check();
  EXPECT_TRUE(first.contains(U("Скрипт остановлен"))) << first.toStdString();
  EXPECT_TRUE(e.pane().result()->text().endsWith(U("Функция «f», строка 4, столбец 1: Недопустимая команда: nope")))
      << e.pane().result()->text().toStdString();
}

TEST(ScriptPane, TheFaultListNamesEachPlace) {
  EdMap map = NewMap(W("Имя %3"));
  EdObject plaque;
  plaque.t = 18;
  plaque.s = 5;
  plaque.x = 4;
  plaque.y = 7;
  plaque.cmd = "plaque zz;";
  map.levels.push_back(NewLevel());
  map.levels[1].objects.push_back(plaque);
  const auto faults = CheckScriptAndCommands(CampaignData{{map}}, "msg 'a';\n@plaque str;\nmsg v0 + q;\n");
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].text, U("Функция «plaque», строка 3, столбец 10: Неопознанный идентификатор: q"));
  EXPECT_EQ(std::pair(faults[0].line, faults[0].column), std::pair(3, 10));
  EXPECT_EQ(faults[1].text, U("Карта 1 «Имя %3», уровень 1: команда объекта 18.5 в (4, 7), символ 8: "
                              "Неопознанный идентификатор: zz"));
  EXPECT_EQ(std::tuple(faults[1].map, faults[1].level, faults[1].x, faults[1].y), std::tuple(0, 1, 4, 7));
}

// "Во весь рост" lifts the pane to the height of the editor's window and
// puts it back where it was.
TEST(ScriptPane, TheTallButtonGivesThePaneTheWindowsHeight) {
  Opened e(OneMap, "msg 'a';\r\n");
  auto* dock = e.window.findChild<QDockWidget*>(QStringLiteral("ScriptDock"));
  ASSERT_NE(dock, nullptr);
  ASSERT_FALSE(dock->isFloating());
  auto* tall = e.pane().findChild<QPushButton*>(QStringLiteral("TallScript"));
  ASSERT_NE(tall, nullptr);
  dock->raise();
  QTest::mouseClick(tall, Qt::LeftButton);
  EXPECT_TRUE(e.pane().IsTall());
  EXPECT_TRUE(dock->isFloating());
  EXPECT_EQ(dock->height(), e.window.geometry().height());
  EXPECT_GT(e.pane().editor()->height(), e.window.geometry().height() / 2);
  QTest::mouseClick(tall, Qt::LeftButton);
  EXPECT_FALSE(e.pane().IsTall());
  EXPECT_FALSE(dock->isFloating());
}

}  // namespace
}  // namespace quorvex::editor::test
