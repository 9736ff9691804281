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

#include <vector>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/object_pool.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/object_inspector.h"
#include "ui/editor/object_palette.h"
#include "ui/editor/script_pane.h"
#include "ui/editor/structure_panel.h"
#include "ui/editor/test_play_window.h"

namespace quorvex::editor::test {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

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
    EXPECT_NE(doc.CampaignBytes(), bytes.back()) << what << " changed nothing";
    bytes.push_back(doc.CampaignBytes());
  };
  e.Trigger("TerrainWall");
  e.Trigger("ToolLine");
  step("wall line", [&] { e.Drag({10, 2}, {10, 22}); });
  e.Trigger("TerrainFloor");
  e.Trigger("ToolPencil");
  step("gap for the door", [&] { e.Click({10, 5}); });
  e.Trigger("TerrainWater");
  e.Trigger("ToolRect");
  step("pool", [&] { e.Drag({20, 10}, {24, 14}); });
  e.Trigger("TerrainMist");
  e.Trigger("ToolFill");
  step("mist in the pool", [&] { e.Click({22, 12}); });
  ChooseInPalette(e, 22, 0);
  step("door", [&] { e.Click({10, 5}); });
  ChooseInPalette(e, 23, 0);
  step("key", [&] { e.Click({5, 10}); });
  ChooseInPalette(e, 24, 0);
  step("goal", [&] { e.Click({15, 5}); });
  e.Trigger("ToolStart");
  step("old start point gone", [&] { e.Click({2, 2}, Qt::RightButton); });
  step("start point", [&] { e.Click({3, 3}); });

  const EdMap& map = doc.data().maps.at(0);
  const EdLevel& level = map.levels.at(0);
  for (int y = 2; y <= 22; ++y) EXPECT_EQ(CellOf(level, 10, y) & CellWall, y == 5 ? 0 : CellWall) << "y " << y;
  for (const QPoint c : {QPoint(20, 10), QPoint(24, 14), QPoint(22, 12)}) {
    EXPECT_EQ(CellOf(level, c.x(), c.y()), CellSeen | CellWater | CellMist);
  }
  EXPECT_EQ(CellOf(level, 25, 12), CellSeen);  // the fill stayed in the pool
  const std::vector<EdObject> objects{{22, 0, 10, 5, {}, ""}, {23, 0, 5, 10, {}, ""}, {24, 0, 15, 5, {}, ""}};
  EXPECT_EQ(level.objects, objects);
  EXPECT_EQ(map.starts, (std::vector<EdStart>{{0, 0, 3, 3}}));
  EXPECT_EQ(e.window.Check(), 0);

  // Back to the start, one undo a step, and forward again.
  for (size_t i = bytes.size() - 1; i > 0; --i) {
    e.window.action("Undo")->trigger();
    EXPECT_EQ(doc.CampaignBytes(), bytes[i - 1]) << "undo to step " << i - 1;
  }
  EXPECT_FALSE(doc.IsModified());
  for (size_t i = 1; i < bytes.size(); ++i) {
    e.window.action("Redo")->trigger();
    EXPECT_EQ(doc.CampaignBytes(), bytes[i]) << "redo to step " << i;
  }
  EXPECT_TRUE(e.window.windowTitle().contains(QStringLiteral("[*]")));
  EXPECT_TRUE(e.window.isWindowModified());

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("built.mmc"));
  ASSERT_TRUE(e.window.SaveTo(path, true));
  EXPECT_FALSE(e.window.isWindowModified());
  EXPECT_EQ(FileBytes(path), bytes.back());

  // Right to the key, down onto it, up and right through the door to the goal.
  const QString input = dir.filePath(QStringLiteral("walk.in"));
  WriteFile(input, Walk({{"0xFFF9", 2}, {"0xFFFA", 7}, {"0xFFF8", 5}, {"0xFFF9", 12}}));
  QProcess sim;
  sim.start(QString::fromStdString(BuiltGameDir() + "/quorvex-sim"),
            {path, QStringLiteral("--ticks"), QStringLiteral("200"), QStringLiteral("--input"), input,
             QStringLiteral("--expect-goal")});
  ASSERT_TRUE(sim.waitForFinished(30000));
  const QString err = QString::fromUtf8(sim.readAllStandardError());
  EXPECT_EQ(sim.exitCode(), 0) << err.toStdString();
  EXPECT_TRUE(err.startsWith(QStringLiteral("goal "))) << err.toStdString();

  // Without the key the door stays shut: the walk without the detour fails.
  WriteFile(input, Walk({{"0xFFF9", 2}, {"0xFFFA", 2}, {"0xFFF9", 16}}));
  sim.start(QString::fromStdString(BuiltGameDir() + "/quorvex-sim"),
            {path, QStringLiteral("--ticks"), QStringLiteral("200"), QStringLiteral("--input"), input,
             QStringLiteral("--expect-goal")});
  ASSERT_TRUE(sim.waitForFinished(30000));
  EXPECT_EQ(sim.exitCode(), 3) << sim.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace quorvex::editor::test
