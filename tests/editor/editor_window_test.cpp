// The editor window driven as an author drives it: tools on the level, the
// palette, the structure panel, selection and clipboard, the inspector, the
// check, the script pane and test play.
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <set>
#include <vector>

#include "core/game/game.h"
#include "core/render/level_view.h"
#include "core/world/cells.h"
#include "core/world/object_pool.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/object_fields_panel.h"
#include "ui/editor/object_palette.h"
#include "ui/editor/script_pane.h"
#include "ui/editor/structure_panel.h"
#include "ui/editor/script_check.h"
#include "ui/editor/test_play_window.h"
#include "ui/editor/validation.h"

#include <QLabel>
#include <QPainter>
#include <QUndoStack>

namespace quorvex::editor::test {
namespace {

// Most tests here send mouse and key events to a live editor window and then compare the
// document's data or its serialized bytes with what the action should have produced. Undo and redo
// are judged the same way, by returning to bytes recorded earlier. Loaded extends the shared
// Editor fixture with a campaign file in a temporary directory, so that saving and reopening can
// be checked against real files. A few tests call the validation, script check and test play
// functions directly, without a window. Edits made in the structure tree need a turn of the event
// loop before the document is read.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Finds the entry by the two numbers stored in its item data, not by its visible text, so
// translated names do not matter. A pair that is not listed records a failure but does not stop
// the test, which goes on with whatever was chosen before.
void ChooseInPalette(Editor& e, int t, int s) {
  QListWidget* list = e.window.palette().list();
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    if (item->data(Qt::UserRole).toInt() == t && item->data(Qt::UserRole + 1).toInt() == s) {
      list->setCurrentItem(item);
      return;
    }
  }
  ADD_FAILURE() << "no " << t << "." << s << " in the palette";
}

// Input words of the simulator: one step every second tick.
std::string Walk(const std::vector<std::pair<const char*, int>>& moves) {
  std::string input;
  int tick = 1;
  // The tick runs on across the moves instead of starting again for each one. For example {a, 2},
  // {b, 1} gives the lines "1 0 a", "3 0 a" and "5 0 b".
  for (const auto& [word, count] : moves) {
    for (int i = 0; i < count; ++i, tick += 2) input += std::to_string(tick) + " 0 " + word + "\n";
  }
  return input;
}

TEST(EditorWindow, ToolsBuildALevelThatUndoesRedoesSavesAndIsWalkedToItsGoal) {
  Editor e;
  CampaignDocument& doc = e.window.document();
  std::vector<std::string> bytes{doc.CampaignBytes()};  // after each step
  auto step = [&](const char* what, const std::function<void()>& act) {
    act();
    // A step has to change the bytes and has to be a single undo step: the loops below press
    // Ctrl+Z or Ctrl+Y once per recorded entry. Entry 0 is the untouched campaign, so n steps
    // leave n + 1 entries.
    EXPECT_NE(doc.CampaignBytes(), bytes.back()) << what << " changed nothing";
    bytes.push_back(doc.CampaignBytes());
  };
  // Keys on the level choose the terrain and the tool.
  QTest::keyClick(&e.canvas(), Qt::Key_1);
  QTest::keyClick(&e.canvas(), Qt::Key_L);
  EXPECT_EQ(e.canvas().tool(), Tool::Line);
  EXPECT_EQ(e.canvas().terrain(), Terrain::Wall);
  step("wall line", [&] { e.Drag({10, 2}, {10, 22}); });
  e.Trigger("TerrainFloor");
  e.Trigger("ToolPencil");
  // Clears one cell of the wall just drawn, so that the door placed later stands on floor in an
  // otherwise closed column.
  step("gap for the door", [&] { e.Click({10, 5}); });
  e.Trigger("TerrainWater");
  e.Trigger("ToolRect");
  step("pool", [&] { e.Drag({20, 10}, {24, 14}); });
  e.Trigger("TerrainMist");
  e.Trigger("ToolFill");
  // The fill adds mist to the water instead of replacing it, which is why the pool cells are
  // expected to carry both flags below.
  step("mist in the pool", [&] { e.Click({22, 12}); });
  ChooseInPalette(e, 22, 0);
  step("door", [&] { e.Click({10, 5}); });
  ChooseInPalette(e, 23, 0);
  step("key", [&] { e.Click({5, 10}); });
  ChooseInPalette(e, 24, 0);
  step("goal", [&] { e.Click({15, 5}); });
  e.Trigger("ToolStart");
  // A new campaign already has a start point at (2, 2). It is removed with the right button first,
  // and the list of starts checked below holds just the one placed at (3, 3).
  step("old start point gone", [&] { e.Click({2, 2}, Qt::RightButton); });
  step("start point", [&] { e.Click({3, 3}); });

  // These references point into the document's own data, so they are used only before the undo
  // loop starts to change it.
  const EdMap& map = doc.data().maps.at(0);
  const EdLevel& level = map.levels.at(0);
  // Masking with CellWall leaves the other flags of the cell out of the comparison. Row 5 is the
  // gap made for the door.
  for (int y = 2; y <= 22; ++y) EXPECT_EQ(CellOf(level, 10, y) & CellWall, y == 5 ? 0 : CellWall) << "y " << y;
  for (const QPoint c : {QPoint(20, 10), QPoint(24, 14), QPoint(22, 12)}) {
    EXPECT_EQ(CellOf(level, c.x(), c.y()), CellSeen | CellWater | CellMist);
  }
  EXPECT_EQ(CellOf(level, 25, 12), CellSeen);  // the fill stayed in the pool
  // Objects are expected in the order they were placed: door, key, goal.
  const std::vector<EdObject> objects{{22, 0, 10, 5, {}, ""}, {23, 0, 5, 10, {}, ""}, {24, 0, 15, 5, {}, ""}};
  EXPECT_EQ(level.objects, objects);
  EXPECT_EQ(map.starts, (std::vector<EdStart>{{0, 0, 3, 3}}));
  EXPECT_EQ(e.window.Check(), 0);

  // Back to the start, one Ctrl+Z a step, and forward again with Ctrl+Y.
  for (size_t i = bytes.size() - 1; i > 0; --i) {
    QTest::keyClick(&e.canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc.CampaignBytes(), bytes[i - 1]) << "undo to step " << i - 1;
  }
  // Undoing as many steps as were made must bring the stack back to its clean state, not merely to
  // equal bytes.
  EXPECT_FALSE(doc.IsModified());
  for (size_t i = 1; i < bytes.size(); ++i) {
    QTest::keyClick(&e.canvas(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc.CampaignBytes(), bytes[i]) << "redo to step " << i;
  }
  // Qt keeps the "[*]" placeholder in the title string and draws the modified mark in its place,
  // so the title must contain it for the mark to appear at all.
  EXPECT_TRUE(e.window.windowTitle().contains(QStringLiteral("[*]")));
  EXPECT_TRUE(e.window.isWindowModified());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("built.mmc"));
  ASSERT_TRUE(e.window.SaveTo(path, true));
  EXPECT_FALSE(e.window.isWindowModified());
  EXPECT_EQ(FileBytes(path), bytes.back());

  // Right to the key, down onto it, up and right through the door to the goal.
  const QString input = dir.filePath(QStringLiteral("walk.in"));
  // From (3, 3): two steps right to (5, 3), seven down to the key at (5, 10), five up to (5, 5),
  // then right along row 5 through the door at x 10 to the goal at x 15. That is 26 moves, the
  // last at tick 51, well inside the 200 ticks allowed.
  WriteFile(input, Walk({{"0xFFF9", 2}, {"0xFFFA", 7}, {"0xFFF8", 5}, {"0xFFF9", 12}}));
  QProcess sim;
  sim.start(QString::fromStdString(BuiltGameDir() + "/quorvex-sim"),
            {path, QStringLiteral("--ticks"), QStringLiteral("200"), QStringLiteral("--input"), input,
             QStringLiteral("--expect-goal")});
  // This must be fatal: the exit code and the error output mean nothing until the process has
  // ended.
  ASSERT_TRUE(sim.waitForFinished(30000));
  const QString err =
      QString::fromStdString(quorvex::test::WithoutSanitizerNotes(sim.readAllStandardError().toStdString()));
  EXPECT_EQ(sim.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(err.startsWith(QStringLiteral("goal "))) << err.toStdString();

  // Without the key the door stays shut: the walk without the detour fails.
  WriteFile(input, Walk({{"0xFFF9", 2}, {"0xFFFA", 2}, {"0xFFF9", 16}}));
  // The same process object is used again once its first run has finished, and the input file was
  // truncated when rewritten, so no move of the first walk remains. This walk reaches row 5 at (5,
  // 5) without touching the key.
  sim.start(QString::fromStdString(BuiltGameDir() + "/quorvex-sim"),
            {path, QStringLiteral("--ticks"), QStringLiteral("200"), QStringLiteral("--input"), input,
             QStringLiteral("--expect-goal")});
  ASSERT_TRUE(sim.waitForFinished(30000));
  // The exact code is expected, not just any nonzero one, so a run that ends for another reason
  // with a different code is not taken for a shut door.
  EXPECT_EQ(sim.exitCode(), 3) << sim.readAllStandardError().toStdString();
}


// A two-level map: on level 0 gold at (3, 3), gold and rockets stacked at
// (4, 3), a plaque at (8, 8); level 1 is empty.
const std::string TwoLevels =
    "Two~\r\n#\r\nN First\r\nO 7 0 3 3 5 0 0 0 0 0\r\nO 7 0 4 3 5 0 0 0 0 0\r\nO 5 1 4 3 2 0 0 0 0 0\r\n"
    "O 18 5 8 8 0 0 0 0 0 0 plaque 'x';\r\n#\r\nN Second\r\nS 0 0 2 2\r\n$\r\n";

// An editor with a campaign opened from disk. The base class builds and shows the window first,
// then the constructor writes the file and opens it, so a test starts with an unmodified document
// whose path lies in a directory of its own. The directory goes away with the fixture.
struct Loaded : Editor {
  QTemporaryDir dir;
  QString path;
  explicit Loaded(const std::string& bytes, const std::string& script = std::string()) {
    path = dir.filePath(QStringLiteral("c.mmc"));
    WriteFile(path, bytes);
    // The script lives beside the campaign in a file of the same name with ".txt" added. Without a
    // script the file is not created at all.
    if (!script.empty()) WriteFile(path + QStringLiteral(".txt"), script);
    // OpenFile returns the error text, so an empty string means the campaign was opened.
    EXPECT_EQ(window.OpenFile(path, true), QString());
  }
  // Looks the level up afresh on each call, so tests can call it again after an edit instead of
  // holding a reference across it.
  const EdLevel& Level(int n) { return window.document().data().maps.at(0).levels.at(n); }
  QLineEdit* Field(int n) { return window.inspector().field(n); }
};

TEST(EditorWindow, SelectionInspectorClipboardAndStacks) {
  Loaded e(TwoLevels);
  CampaignDocument& doc = e.window.document();
  const std::string original = doc.CampaignBytes();

  // A box over the three objects at the top (drawn from its empty corner;
  // the start point at (2, 2) would be dragged): fields show what they share.
  e.Drag({5, 2}, {2, 4});
  // The selection holds indices into the level's object list: 0 and 1 are the golds, 2 the
  // rockets. The plaque, index 3, lies outside the box.
  EXPECT_EQ(e.canvas().selection(), (std::vector<int>{0, 1, 2}));
  struct Shown {
    int field;
    const char* text;
    const char* placeholder;
  };
  // The v0 values 5, 5 and 2 differ, so field 4 is blank with a placeholder, while the shared y of
  // 3 is shown as it is. The command is empty in all three objects, so its field is blank without
  // a placeholder: an empty value must not look like a mixed one.
  for (const Shown& f : {Shown{0, "", "разные"}, Shown{1, "", "разные"}, Shown{3, "3", ""}, Shown{4, "", "разные"},
                         Shown{5, "0", ""}, Shown{ObjectInspector::CmdField, "", ""}}) {
    EXPECT_EQ(e.Field(f.field)->text(), U(f.text)) << "field " << f.field;
    EXPECT_EQ(e.Field(f.field)->placeholderText(), U(f.placeholder)) << "field " << f.field;
  }
  // Ctrl-click takes the top object of the stack at (4, 3) away again.
  e.Click({4, 3}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(e.canvas().selection(), (std::vector<int>{0, 1}));
  EXPECT_EQ(e.Field(0)->text(), QStringLiteral("7"));

  // Typing into v0 changes both golds in one step.
  e.Field(4)->setFocus();
  // Selecting the old text first makes the typed digit replace the 5 instead of being added to it.
  e.Field(4)->selectAll();
  QTest::keyClicks(e.Field(4), QStringLiteral("9"));
  QTest::keyClick(e.Field(4), Qt::Key_Return);
  EXPECT_EQ(e.Level(0).objects[0].v[0], 9);
  EXPECT_EQ(e.Level(0).objects[1].v[0], 9);
  EXPECT_EQ(e.Level(0).objects[2].v[0], 2);
  // A single undo has to restore both golds, which shows that the edit of several objects was
  // pushed as one command.
  e.Trigger("Undo");
  EXPECT_EQ(doc.CampaignBytes(), original);
  e.Trigger("Redo");

  // Dragging a selected object moves the whole selection.
  e.canvas().setFocus();
  // The drag moves by (0, 3), and both golds move by that much. The rockets share the cell (4, 3)
  // with the second gold but are not selected, so they stay behind.
  e.Drag({3, 3}, {3, 6});
  EXPECT_EQ(QPoint(e.Level(0).objects[0].x, e.Level(0).objects[0].y), QPoint(3, 6));
  EXPECT_EQ(QPoint(e.Level(0).objects[1].x, e.Level(0).objects[1].y), QPoint(4, 6));
  EXPECT_EQ(QPoint(e.Level(0).objects[2].x, e.Level(0).objects[2].y), QPoint(4, 3));

  // Copied here, pasted on the other level at the cell under the mouse.
  QTest::keyClick(&e.canvas(), Qt::Key_C, Qt::ControlModifier);
  e.window.structure().Choose(0, 1);
  EXPECT_EQ(e.canvas().level(), 1);
  // The hovered cell is where the paste is anchored. The golds were copied from (3, 6) and (4, 6),
  // so the first lands on (10, 10) and the second keeps its offset and lands on (11, 10).
  e.Hover({10, 10});
  QTest::keyClick(&e.canvas(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(e.Level(1).objects.size(), 2u);
  EXPECT_EQ(QPoint(e.Level(1).objects[0].x, e.Level(1).objects[0].y), QPoint(10, 10));
  EXPECT_EQ(QPoint(e.Level(1).objects[1].x, e.Level(1).objects[1].y), QPoint(11, 10));
  EXPECT_EQ(e.Level(1).objects[0].v[0], 9);
  QTest::keyClick(&e.canvas(), Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(e.Level(1).objects.size(), 4u);
  // Duplicates are appended one cell right and one down from their originals, so (11, 10) gives
  // (12, 11). The copies become the selection, and the Delete below removes them and leaves the
  // two pasted golds.
  EXPECT_EQ(QPoint(e.Level(1).objects[3].x, e.Level(1).objects[3].y), QPoint(12, 11));
  EXPECT_EQ(e.canvas().selection(), (std::vector<int>{2, 3}));
  QTest::keyClick(&e.canvas(), Qt::Key_Delete);
  EXPECT_EQ(e.Level(1).objects.size(), 2u);

  // Back on level 0: a click on the stack selects its top; the list offers both.
  e.window.structure().Choose(0, 0);
  e.Click({4, 3});
  // Moving objects did not reorder the list, so the rockets still have index 2 here.
  EXPECT_EQ(e.canvas().selection(), (std::vector<int>{2}));
  QListWidget* stack = e.window.inspector().stack();
  ASSERT_EQ(stack->count(), 1);  // the gold of (4, 3) has moved away
  e.Click({4, 6});
  EXPECT_EQ(e.canvas().selection(), (std::vector<int>{1}));
  e.Trigger("Cut");
  EXPECT_EQ(e.Level(0).objects.size(), 3u);
  e.Hover({20, 20});
  e.Trigger("Paste");
  // Pasted objects go to the end of the list, so back() is the one just pasted.
  EXPECT_EQ(QPoint(e.Level(0).objects.back().x, e.Level(0).objects.back().y), QPoint(20, 20));

  // Every one of those steps undoes, back to the file as it was.
  while (doc.undoStack().canUndo()) e.Trigger("Undo");
  EXPECT_EQ(doc.CampaignBytes(), original);
}

TEST(EditorWindow, StackedObjectsAreListedAndSelectable) {
  Loaded e(TwoLevels);
  e.Click({4, 3});
  QListWidget* stack = e.window.inspector().stack();
  ASSERT_EQ(stack->count(), 2);
  // The list follows the object order, bottom of the stack first: row 0 is object 1 and row 1 is
  // object 2. A click on the level picks the top, so the lower object is reached through this
  // list.
  EXPECT_TRUE(stack->item(0)->text().startsWith(QStringLiteral("7.0")));
  EXPECT_TRUE(stack->item(1)->text().startsWith(QStringLiteral("5.1")));
  const QRect first = stack->visualItemRect(stack->item(0));
  // Item rectangles are in viewport coordinates, so the click has to go to the viewport and not to
  // the list widget itself.
  QTest::mouseClick(stack->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
  EXPECT_EQ(e.canvas().selection(), (std::vector<int>{1}));
  EXPECT_EQ(e.window.inspector().field(0)->text(), QStringLiteral("7"));
}

TEST(EditorWindow, StructureButtonsChangeMapsAndLevelsAndUndoToTheSameBytes) {
  Loaded e(TwoLevels);
  CampaignDocument& doc = e.window.document();
  const std::string original = doc.CampaignBytes();
  StructurePanel& panel = e.window.structure();
  // Buttons are found by object name and the result is used unchecked, so a name here must match
  // one in the panel exactly.
  auto click = [&](const char* name) { panel.findChild<QPushButton*>(QString::fromLatin1(name))->click(); };
  auto levelNames = [&] {
    std::vector<std::string> names;
    for (const EdLevel& l : doc.data().maps.at(0).levels) names.push_back(l.name);
    return names;
  };
  panel.Choose(0, 0);
  click("MoveDown");
  EXPECT_EQ(levelNames(), (std::vector<std::string>{"Second", "First"}));
  EXPECT_EQ(doc.data().maps[0].starts.at(0).level, 1);  // the start point went with its level
  click("Duplicate");
  // The choice follows the level that was moved: Duplicate copies "First", now at index 1, and not
  // the level that took its old place.
  EXPECT_EQ(levelNames(), (std::vector<std::string>{"Second", "First", "First"}));
  click("AddLevel");
  EXPECT_EQ(doc.data().maps[0].level_count(), 4);
  EXPECT_EQ(e.canvas().level(), 3);
  click("Delete");
  EXPECT_EQ(doc.data().maps[0].level_count(), 3);
  // A rename in the tree.
  QTreeWidgetItem* level = panel.tree()->topLevelItem(0)->child(0);
  level->setText(0, U("Зал"));
  // The document is read only after a round of events, so that a tree edit applied from the event
  // loop has arrived.
  QCoreApplication::processEvents();
  EXPECT_EQ(doc.data().maps[0].levels[0].name, W("Зал"));
  click("AddMap");
  ASSERT_EQ(doc.data().maps.size(), 2u);
  EXPECT_EQ(doc.data().maps[1].name, W("Новая карта"));
  // The description of the new map, and its start points edited in the table.
  panel.description()->setPlainText(U("Строка 1\nСтрока 2"));
  // The text widget separates lines with a bare line feed, while the document holds CR LF as the
  // campaign file does.
  EXPECT_EQ(doc.data().maps[1].description, W("Строка 1\r\nСтрока 2"));
  // Column 2 of the start table is the x coordinate.
  panel.starts()->item(0, 2)->setText(QStringLiteral("7"));
  QCoreApplication::processEvents();
  EXPECT_EQ(doc.data().maps[1].starts.at(0).x, 7);
  click("AddStart");
  EXPECT_EQ(doc.data().maps[1].starts.size(), 2u);
  // A level of -1 chooses the map itself, so MoveUp now moves the whole map and not one of its
  // levels.
  panel.Choose(1, -1);
  click("MoveUp");
  EXPECT_EQ(doc.data().maps[0].name, W("Новая карта"));

  QUndoStack& undo = doc.undoStack();
  // Taken before undoing, so that the full way back and the full way forward each have bytes to be
  // compared with.
  const std::string changed = doc.CampaignBytes();
  while (undo.canUndo()) e.Trigger("Undo");
  EXPECT_EQ(doc.CampaignBytes(), original);
  while (undo.canRedo()) e.Trigger("Redo");
  EXPECT_EQ(doc.CampaignBytes(), changed);
}

TEST(EditorWindow, CheckListsProblemsAndJumpsToThem) {
  // Map 1: a start point on a wall, a passage to level 5, an object of an
  // unknown kind, an object off the level. Map 2: no start point. Neither
  // has a goal.
  std::string cells(2 * CellCount, '0');
  // Cells are stored row by row with two digits each and are counted from 1, so (4, 3) lies 2 full
  // rows and 3 cells into the string.
  cells.replace(2 * (2 * LevelWidth + 3), 2, "01");  // (4, 3) is a wall
  const std::string bytes = "One~\r\n#\r\nM " + cells + "~\r\nO 21 0 6 6 5 2 2 0 0 0\r\nO 7 99 7 7 0 0 0 0 0 0\r\n"
                            "O 7 0 50 2 0 0 0 0 0 0\r\nS 0 0 4 3\r\n$\r\nTwo~\r\n#\r\n$\r\n";
  Loaded e(bytes);
  const int count = e.window.Check();
  QStringList texts;
  for (int i = 0; i < e.window.problems()->count(); ++i) texts << e.window.problems()->item(i)->text();
  // The total catches problems nobody expected, and the filters below require each expected text
  // exactly once. Together they fix the set of problems without depending on its order.
  EXPECT_EQ(count, 7) << texts.join(QLatin1Char('\n')).toStdString();
  for (const char* expected : {"точка старта (4, 3) уровня 0 стоит на стене", "переход на уровень 5, которого нет",
                               "объект 7.99 в (7, 7): такой группы или вида нет в каталоге",
                               "объект 7.0 в (50, 2) лежит вне уровня", "Карта 2 «Two» не содержит точки старта",
                               "Карта 1 «One»: нет цели карты", "Карта 2 «Two»: нет цели карты"}) {
    EXPECT_EQ(texts.filter(U(expected)).size(), 1) << expected << "\n" << texts.join(QLatin1Char('\n')).toStdString();
  }
  // A click on the passage's problem shows its level with its cell marked.
  e.window.structure().Choose(1, 0);
  // The row is looked up by its text because the order of the list is not part of this test. The
  // other map was chosen just before, so the jump has to change the map and not only mark a cell.
  const int passage = static_cast<int>(texts.indexOf(texts.filter(U("переход")).first()));
  e.window.JumpToProblem(passage);
  EXPECT_EQ(e.canvas().map(), 0);
  EXPECT_EQ(e.canvas().level(), 0);
  QImage shown(ViewWidth, ViewHeight, QImage::Format_RGB32);
  QPainter painter(&shown);
  e.canvas().PaintInto(painter);
  // Painting has to be finished before the image is read.
  painter.end();
  // Samples a point 2 pixels in from the left edge of cell (6, 6) and 12 down, where the red mark
  // must show over whatever the cell itself draws.
  EXPECT_EQ(shown.pixel((6 - 1) * CellSize + 2, (6 - 1) * CellSize + 12), qRgb(255, 0, 0));
}

TEST(Validation, EmptyCampaignsAndMaps) {
  struct Case {
    const char* what;
    CampaignData data;
    std::vector<const char*> problems;
  };
  EdMap empty;
  empty.name = "Empty";
  const std::vector<Case> cases = {
      {"no maps", CampaignData{}, {"Кампания не содержит карт"}},
      {"a map without levels", CampaignData{{empty}},
       {"Карта 1 «Empty» не содержит уровней", "Карта 1 «Empty» не содержит точки старта"}},
      {"a map without a name", CampaignData{{NewMap("")}}, {"Карта 1 «»: нет названия, и кампания на ней кончится"}},
      {"a new map", CampaignData{{NewMap("New")}}, {}},
  };
  // The lists are compared whole, so both the order of the problems and the absence of others are
  // checked.
  for (const Case& c : cases) {
    QStringList got, expected;
    for (const Problem& p : Validate(c.data, *ShippedCatalogue())) got << p.text;
    for (const char* p : c.problems) expected << U(p);
    EXPECT_EQ(got, expected) << c.what;
  }
}

// Texts the campaign file could not keep as typed are refused where they are
// typed, with the reason; nothing of them reaches the document or a file.
TEST(EditorWindow, TextsTheFileCannotKeepAreRefusedWhereTheyAreTyped) {
  const std::string bytes = "Hall\r\nAbout it~\r\n#\r\nO 7 0 3 3 5 0 0 0 0 0\r\nS 0 0 2 2\r\n$\r\n";
  enum Entry { MapName, LevelName, Description, Script, Command };
  struct Case {
    Entry entry;
    const char* text;
    const char* reason;  // a part of the notice
  };
  // A trailing "~" ends the name when a map has no description, and otherwise ends the
  // description. A name or description line that ends in one would therefore be read back
  // differently. The other cases use characters that the campaign's text encoding cannot hold.
  const std::vector<Case> cases = {
      {MapName, "Hall~", "Название карты не может кончаться знаком «~», когда у карты есть описание"},
      {MapName, "Зал 中", "сохранить их нельзя: «中»"},
      {LevelName, "Этаж 😀", "сохранить их нельзя: «😀»"},
      {Description, "One~\nTwo", "Строка 1 описания карты не может кончаться знаком «~»"},
      {Description, "Текст 中文中", "сохранить их нельзя: «中» «文»."},
      {Script, "msg '中';", "сохранить их нельзя: «中»"},
      {Command, "msg '😀';", "сохранить их нельзя: «😀»"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case gets a fresh window and file, so a refused text or notice left by one case cannot
    // affect the next.
    Loaded e(bytes);
    StructurePanel& panel = e.window.structure();
    // Types text into the case's entry; returns what the entry shows then.
    auto enter = [&](const QString& text) -> QString {
      switch (c.entry) {
        case MapName:
        case LevelName: {
          QTreeWidgetItem* map = panel.tree()->topLevelItem(0);
          (c.entry == MapName ? map : map->child(0))->setText(0, text);
          QCoreApplication::processEvents();
          // The item is looked up again because the tree may have replaced its items while the
          // events ran.
          map = panel.tree()->topLevelItem(0);
          return (c.entry == MapName ? map : map->child(0))->text(0);
        }
        case Description:
          panel.description()->setPlainText(text);
          return panel.description()->toPlainText();
        case Script:
          e.window.scriptPane().editor()->setPlainText(text);
          return e.window.scriptPane().editor()->toPlainText();
        case Command: {
          // The inspector edits the selected objects, so one has to be selected before its command
          // field means anything.
          e.canvas().SetSelection({0});
          QLineEdit* field = e.Field(ObjectInspector::CmdField);
          field->setFocus();
          field->setText(text);
          // QLineEdit::setText clears the modified flag, so it is set by hand to make the text
          // count as typed by the user.
          field->setModified(true);
          QTest::keyClick(field, Qt::Key_Return);
          return field->text();
        }
      }
      return QString();
    };
    // Each entry reports in its own pane. Names and descriptions share the notice of the structure
    // panel.
    QLabel* notice = c.entry == Script    ? e.window.scriptPane().result()
                     : c.entry == Command ? e.window.inspector().notice()
                                          : panel.notice();
    const QString shown = enter(U(c.text));
    EXPECT_TRUE(notice->text().contains(U(c.reason))) << notice->text().toStdString();
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(e.window.document().CampaignBytes(), bytes);
    EXPECT_EQ(e.window.document().script(), "");
    // A refused text must leave no undo step behind either, or the document would count as
    // modified with nothing changed.
    EXPECT_FALSE(e.window.document().IsModified());
    if (c.entry == MapName || c.entry == LevelName) {
      // The tree shows the name the map or level keeps.
      EXPECT_EQ(shown, c.entry == MapName ? QStringLiteral("Hall") : U("Уровень 0"));
    } else {
      // What was typed stays on show, and no save drops it without a word.
      EXPECT_EQ(shown, U(c.text));
      // While a refused text is on show, saving fails and leaves the file on disk untouched.
      EXPECT_FALSE(e.window.SaveTo(e.path, true));
      EXPECT_EQ(FileBytes(e.path), bytes);
    }
    // Put right, the text is taken and saved.
    EXPECT_EQ(enter(QStringLiteral("Put right")), QStringLiteral("Put right"));
    // A notice may be cleared either by hiding it or by emptying it, and both count as gone.
    EXPECT_TRUE(notice->isHidden() || notice->text().isEmpty()) << notice->text().toStdString();
    EXPECT_TRUE(e.window.SaveTo(e.path, true));
    const std::string saved = FileBytes(e.path);
    // Reading the saved file back must give exactly what the document holds, so nothing was lost
    // or altered on the way to disk.
    EXPECT_EQ(ReadCampaignData(saved), e.window.document().data());
    if (c.entry == Script) {
      EXPECT_EQ(FileBytes(e.path + QStringLiteral(".txt")), "Put right");
    } else {
      EXPECT_NE(saved.find("Put right"), std::string::npos) << saved;
    }
  }
}

// A description is written into its map as it is typed: the title marks it,
// saving keeps it, and typing is one undo step until the field loses the focus.
TEST(EditorWindow, ATypedDescriptionIsTakenAsOneUndoStep) {
  Loaded e(TwoLevels);
  CampaignDocument& doc = e.window.document();
  QPlainTextEdit* description = e.window.structure().description();
  description->setFocus();
  QTest::keyClicks(description, QStringLiteral("Abc"));
  EXPECT_EQ(doc.data().maps[0].description, "Abc");
  EXPECT_TRUE(e.window.isWindowModified());
  // Three separate key presses were merged into one command.
  EXPECT_EQ(doc.undoStack().count(), 1);
  // Typed back to what it was, it leaves no step and nothing unsaved.
  for (int i = 0; i < 3; ++i) QTest::keyClick(description, Qt::Key_Backspace);
  EXPECT_EQ(doc.data().maps[0].description, "");
  // The backspaces merge into the same command, and since it then changes nothing it is dropped
  // from the stack, giving a count of 0 and not 1.
  EXPECT_EQ(doc.undoStack().count(), 0);
  EXPECT_FALSE(e.window.isWindowModified());

  QTest::keyClicks(description, QStringLiteral("Abc"));
  // The event is sent directly to end the running undo step, so the typing that follows starts a
  // second one.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(description, &out);
  QTest::keyClick(description, Qt::Key_Return);
  QTest::keyClicks(description, QStringLiteral("De"));
  EXPECT_EQ(doc.data().maps[0].description, "Abc\r\nDe");
  EXPECT_EQ(doc.undoStack().count(), 2);
  // An empty path saves to the file the campaign was opened from.
  ASSERT_TRUE(e.window.SaveTo(QString(), true));
  EXPECT_EQ(ReadCampaignData(FileBytes(e.path)).maps[0].description, "Abc\r\nDe");

  // One undo takes back the line break and "De" together, since both were typed after the focus
  // event.
  e.Trigger("Undo");
  EXPECT_EQ(doc.data().maps[0].description, "Abc");
  EXPECT_EQ(description->toPlainText(), QStringLiteral("Abc"));
  e.Trigger("Undo");
  EXPECT_EQ(description->toPlainText(), QString());
}

// A name ending in '~' keeps a map from having a description; one typed is
// held on show, and taken as soon as the name is put right.
TEST(EditorWindow, ADescriptionRefusedForTheNameIsTakenOnceTheNameAllowsIt) {
  // Of the two signs only the last marks a map without a description. The first belongs to the
  // name, which is read as "Hall~".
  Loaded e("Hall~~\r\n#\r\nS 0 0 2 2\r\n$\r\n");
  CampaignDocument& doc = e.window.document();
  StructurePanel& panel = e.window.structure();
  ASSERT_EQ(doc.data().maps[0].name, "Hall~");
  panel.description()->setPlainText(QStringLiteral("About"));
  EXPECT_TRUE(panel.notice()->text().startsWith(U("Название карты не может кончаться знаком «~»")))
      << panel.notice()->text().toStdString();
  EXPECT_EQ(doc.data().maps[0].description, "");
  // The description being held on show is not in the document, so saving is refused instead of
  // losing it.
  EXPECT_FALSE(e.window.SaveTo(QString(), true));
  panel.tree()->topLevelItem(0)->setText(0, QStringLiteral("Hall"));
  QCoreApplication::processEvents();
  // A second round lets work that was queued during the first, while the rename was handled, run
  // before the document is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(doc.data().maps[0].name, "Hall");
  EXPECT_EQ(doc.data().maps[0].description, "About");
  EXPECT_EQ(panel.description()->toPlainText(), QStringLiteral("About"));
  EXPECT_TRUE(panel.notice()->isHidden());
  ASSERT_TRUE(e.window.SaveTo(QString(), true));
  // A search limited to position 0 is a test for a prefix. The closing "~" has moved from the name
  // to the end of the description.
  EXPECT_EQ(FileBytes(e.path).rfind("Hall\r\nAbout~\r\n#\r\n", 0), 0u);
}

// The palette offers only what a campaign can place; player figures (read by
// the game as monsters) and blasts already in a campaign are named by the check.
TEST(EditorWindow, FiguresAndBlastsAreNotOfferedAndAreNamedByTheCheck) {
  const auto catalogue = ShippedCatalogue();
  // Both groups must have kinds in the catalogue. Otherwise their absence from the palette would
  // prove nothing.
  ASSERT_GT(catalogue->ObjectTypes.at(0).size(), 0u);
  ASSERT_GT(catalogue->ObjectTypes.at(30).size(), 0u);
  Editor fresh;
  std::set<int> groups;
  QListWidget* list = fresh.window.palette().list();
  // Headings are counted along with the kinds, so they too must carry their group number: missing
  // item data converts to 0 and would look like group 0.
  for (int i = 0; i < list->count(); ++i) groups.insert(list->item(i)->data(Qt::UserRole).toInt());
  EXPECT_EQ(groups.count(0), 0u);
  EXPECT_EQ(groups.count(30), 0u);
  EXPECT_EQ(groups.count(1), 1u);
  size_t placeable = 0;  // every other group with a kind is offered, but shots and the weapon marker
  for (size_t t = 0; t < catalogue->ObjectTypes.size(); ++t) {
    placeable += t != 0 && t != 2 && t != 29 && t != 30 && !catalogue->ObjectTypes[t].empty();
  }
  EXPECT_EQ(groups.size(), placeable);

  Loaded e("Yard~\r\n#\r\nO 0 0 3 3 0 0 0 0 0 0\r\nO 30 4 5 5 0 0 0 0 0 0\r\nO 1 0 7 7 0 0 0 0 0 0\r\n"
           "S 0 0 2 2\r\n$\r\n");
  EXPECT_EQ(e.Level(0).objects.at(0).t, 0);
  const int count = e.window.Check();
  QStringList texts;
  for (int i = 0; i < e.window.problems()->count(); ++i) texts << e.window.problems()->item(i)->text();
  // The object 1.0 and the start point draw no complaint. The map has no goal object either, yet a
  // count of 2 leaves no room for a goal problem, unlike the campaign of two maps in
  // CheckListsProblemsAndJumpsToThem.
  EXPECT_EQ(count, 2) << texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(texts.filter(U("объект 0.0 в (3, 3): фигуры игроков (группа 0) ставит сама игра")).size(), 1)
      << texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(texts.filter(U("объект 30.4 в (5, 5): взрывы (группа 30)")).size(), 1)
      << texts.join(QLatin1Char('\n')).toStdString();
  // Changed and saved, the file still says what the editor shows.
  ASSERT_TRUE(EditLevelName(e.window.document(), 0, 0, "Hall"));
  ASSERT_TRUE(e.window.SaveTo(QString(), true));
  EXPECT_EQ(ReadCampaignData(FileBytes(e.path)), e.window.document().data());
}

TEST(EditorWindow, OpeningAFileTheGameRefusesKeepsTheCampaign) {
  Loaded e(TwoLevels);
  const QString bad = e.dir.filePath(QStringLiteral("bad.mmc"));
  WriteFile(bad, "Map~\r\n#\r\nS 0 3 2 2\r\n$\r\n");
  EXPECT_EQ(e.window.OpenFile(bad, true),
            U("Ошибка в файле кампании, строка 3: точка старта указывает на уровень 3, которого нет в карте"));
  EXPECT_EQ(e.window.document().path(), QFileInfo(e.path).absoluteFilePath());
  EXPECT_EQ(e.window.document().CampaignBytes(), TwoLevels);
}

TEST(EditorWindow, TitleMarksChangesAndClosingAsksFirst) {
  Loaded e(TwoLevels);
  EXPECT_FALSE(e.window.isWindowModified());
  EXPECT_TRUE(e.window.windowTitle().startsWith(U("Редактор кампании - c.mmc")));
  e.Trigger("TerrainWall");
  e.Click({12, 12});
  EXPECT_TRUE(e.window.isWindowModified());
  // The answer has to be set up before close(), because the question blocks there until a button
  // is clicked. The cast relies on the next dialog being a message box.
  AnswerNextDialog([](QWidget* box) {
    static_cast<QMessageBox*>(box)->button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(e.window.close());
  EXPECT_TRUE(e.window.isVisible());
  AnswerNextDialog([](QWidget* box) {
    static_cast<QMessageBox*>(box)->button(QMessageBox::Save)->click();
  });
  // Answering with Save both writes the file and lets the window close, so the wall is then looked
  // for on disk.
  EXPECT_TRUE(e.window.close());
  EXPECT_EQ(ReadCampaignData(FileBytes(e.path)).maps[0].levels[0].cells[CellIndex(12, 12)], CellWall);
}

TEST(EditorWindow, StatusBarNamesTheCellAndWhatIsOnIt) {
  Loaded e(TwoLevels);
  e.Hover({4, 3});
  const QString text = e.window.cellInfo()->text();
  EXPECT_TRUE(text.startsWith(U("Клетка (4, 3): пол"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("(7.0)")) && text.contains(QStringLiteral("(5.1)"))) << text.toStdString();
  e.Hover({2, 2});
  EXPECT_TRUE(e.window.cellInfo()->text().contains(U("точка старта стороны 0")));
}

TEST(EditorWindow, PaletteFindsKindsByNameOrNumber) {
  Editor e;
  ObjectPalette& palette = e.window.palette();
  struct Case {
    const char* search;
    const char* every;  // what every shown item holds
  };
  // The upper-case search must find the same word as the lower-case one. The blank after "22.1"
  // makes sure that a number such as 22.10 would not pass as a match.
  for (const Case& c : {Case{"ключ", "ключ"}, Case{"КЛЮЧ", "ключ"}, Case{"23", "23."}, Case{"22.1", "22.1 "}}) {
    palette.search()->setText(U(c.search));
    int shown = 0;
    for (int i = 0; i < palette.list()->count(); ++i) {
      QListWidgetItem* item = palette.list()->item(i);
      if (item->isHidden() || ObjectPalette::IsHeading(item)) continue;
      ++shown;
      EXPECT_TRUE(item->text().contains(U(c.every), Qt::CaseInsensitive)) << c.search << ": " << item->text().toStdString();
    }
    // Without this the loop would pass when the search hid everything.
    EXPECT_GT(shown, 0) << c.search;
  }
}

TEST(ScriptCheck, StartSectionErrorsAreShownAtTheirLineAndColumn) {
  struct Case {
    std::string script;
    const char* message;  // empty: no error
    int line, column;
  };
  const std::vector<Case> cases = {
      {"msg 'ok'; mov x, 1;", "(16) Неопознанный идентификатор: x", 1, 16},
      {"msg 'a';\r\nmsg 'b'; mov y, 2;\r\n", "(25) Неопознанный идентификатор: y", 2, 15},
      {"msg 'a';\nmsg 'b'; mov y, 2;\n", "(25) Неопознанный идентификатор: y", 2, 15},
      {"global int, 'n', 1;\r\ninc n;\r\n@f;\r\nmov zz, 1;\r\n", "", 0, 0},
  };
  EdMap map = NewMap("Map");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ScriptCheck check = CheckStartSection(CampaignData{{map}}, c.script, 0, ShippedCatalogue());
    EXPECT_EQ(check.message, U(c.message));
    EXPECT_EQ(check.line, c.line);
    EXPECT_EQ(check.column, c.column);
  }
}

TEST(EditorWindow, ScriptPaneEditsThroughUndoAndPutsTheCursorOnTheError) {
  Loaded e(TwoLevels, "msg 'start';\r\n");
  ScriptPane& pane = e.window.scriptPane();
  EXPECT_EQ(pane.editor()->toPlainText(), QStringLiteral("msg 'start';\n"));
  // Typing goes in at the cursor, so it is first moved to the end to append a second line.
  QTextCursor end = pane.editor()->textCursor();
  end.movePosition(QTextCursor::End);
  pane.editor()->setTextCursor(end);
  QTest::keyClicks(pane.editor(), QStringLiteral("mov q, 1;"));
  EXPECT_EQ(e.window.document().script(), "msg 'start';\r\nmov q, 1;");
  EXPECT_EQ(pane.Check(), U("(20) Неопознанный идентификатор: q"));
  EXPECT_EQ(pane.editor()->textCursor().blockNumber(), 1);
  // The first line takes 14 characters with its CR LF, and q ends at the sixth column, which gives
  // the 20 of the message. The cursor position counts from 0, so it stands at 5, right behind q.
  EXPECT_EQ(pane.editor()->textCursor().positionInBlock(), 5);
  EXPECT_TRUE(pane.result()->text().startsWith(U("Строка 2, столбец 6")));
  // Typing was three steps, a word each; Ctrl+Z in the pane undoes them
  // through the document, giving the script back as the file holds it.
  pane.editor()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(pane.editor(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.window.document().script(), "msg 'start';\r\n");
  EXPECT_EQ(pane.editor()->toPlainText(), QStringLiteral("msg 'start';\n"));
  EXPECT_FALSE(e.window.document().IsModified());
  for (int i = 0; i < 3; ++i) QTest::keyClick(pane.editor(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(e.window.document().script(), "msg 'start';\r\nmov q, 1;");
}

TEST(TestPlay, ThePlayerStartsAtTheCursorOrTheFirstStartPoint) {
  EdMap map = NewMap("Map");
  map.levels.push_back(NewLevel());
  // The first start point in the list belongs to side 3 and the second to side 0. The expected
  // results show that the list order decides, not the side, and that the start used in play is
  // always given to side 0.
  map.starts = {EdStart{3, 1, 5, 5}, EdStart{0, 0, 2, 2}};
  CellOf(map.levels[1], 8, 8) = CellSeen | CellWater;
  const CampaignData data{{NewMap("Other"), map}};
  struct Case {
    int level;
    QPoint cell;
    EdStart expected;
  };
  // The floor cell (10, 4) is used as it is. The water cell, the cell (1, 1) of level 0 and the
  // null point each fall back to the first start point, which also moves the player to level 1
  // when the cursor was on level 0.
  for (const Case& c : {Case{1, QPoint(10, 4), EdStart{0, 1, 10, 4}}, Case{1, QPoint(8, 8), EdStart{0, 1, 5, 5}},
                        Case{0, QPoint(1, 1), EdStart{0, 1, 5, 5}}, Case{0, QPoint(), EdStart{0, 1, 5, 5}}}) {
    const CampaignData play = TestPlayCampaign(data, 1, c.level, c.cell);
    // Play gets a campaign of just the chosen map, index 1 of two, so the map "Other" must be
    // gone.
    ASSERT_EQ(play.maps.size(), 1u);
    EXPECT_EQ(play.maps[0].levels, map.levels);
    EXPECT_EQ(play.maps[0].starts, std::vector<EdStart>{c.expected}) << c.cell.x() << "," << c.cell.y();
  }
}

TEST(TestPlay, F5PlaysTheEditedLevelAndLeavesTheDocumentAsItWas) {
  Loaded e(TwoLevels);
  e.window.structure().Choose(0, 1);
  e.Hover({6, 6});
  const std::string before = e.window.document().CampaignBytes();
  // Equal bytes alone would not reveal a step pushed and cancelled out, so the depth of the undo
  // stack is compared too.
  const int depth = e.window.document().undoStack().count();
  e.Trigger("TestPlay");
  auto* play = e.window.findChild<TestPlayWindow*>();
  ASSERT_NE(play, nullptr);
  ASSERT_TRUE(play->isVisible());
  Game& g = play->game();
  ASSERT_NE(g.LocalPlayer, nullptr);
  const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(QPoint(figure->x, figure->y), QPoint(6, 6));
  EXPECT_EQ(figure->lv, 1);
  // Right held for a few steps walks the figure right.
  QTest::keyPress(play, Qt::Key_Right);
  // The game is stepped by hand while the key is down, so the test does not depend on a timer.
  // Only some progress to the right is required, not an exact cell.
  for (int i = 0; i < 6; ++i) play->Step();
  QTest::keyRelease(play, Qt::Key_Right);
  EXPECT_GT(g.objects.Get(g.LocalPlayer->obj)->x, 6);
  QTest::keyClick(play, Qt::Key_Escape);
  // A window closed with deferred deletion lives until that event is delivered, and findChild
  // would still see it. After this line neither play nor g may be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(e.window.findChild<TestPlayWindow*>(), nullptr);
  EXPECT_EQ(e.window.document().CampaignBytes(), before);
  EXPECT_EQ(e.window.document().undoStack().count(), depth);
}

}  // namespace
}  // namespace quorvex::editor::test
