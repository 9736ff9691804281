// Recording a solution in test play: a level authored in the editor, played
// to its goal with keys, saved as CAMPAIGN.mmc.N.in, and replayed by the
// real quorvex-sim with --expect-goal.
#include <QFileDialog>
#include <QProcess>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_data.h"
#include "ui/editor/structure_panel.h"
#include "ui/editor/test_play_window.h"

namespace quorvex::editor::test {
namespace {

struct SimRun {
  int status = -1;
  std::string err;
};

SimRun RunSim(const QString& campaign, const QStringList& more) {
  QProcess sim;
  sim.start(QString::fromStdString(BuiltGameDir() + "/quorvex-sim"),
            QStringList{campaign, QStringLiteral("--game-dir"), QString::fromStdString(BuiltGameDir())} + more);
  if (!sim.waitForFinished(60000)) return {};
  return {sim.exitCode(), sim.readAllStandardError().toStdString()};
}

// Two maps; the second is played. Its hall runs from the start at (3, 6)
// east to a goal portal at (9, 6) behind a bend: up a row at (6, 6).
std::string TinyCampaign() {
  EdMap first = NewMap("First");
  EdMap hall = NewMap("Hall");
  hall.starts = {EdStart{0, 0, 3, 6}};
  for (int x = 2; x <= 10; ++x) {
    for (int y = 2; y <= 8; ++y) CellOf(hall.levels[0], x, y) = CellSeen | CellWall;
  }
  for (int x = 3; x <= 6; ++x) CellOf(hall.levels[0], x, 6) = CellSeen;
  for (int x = 6; x <= 9; ++x) CellOf(hall.levels[0], x, 5) = CellSeen;
  EdObject goal;
  goal.t = GroupMapGoal;
  goal.s = 0;
  goal.x = 9;
  goal.y = 5;
  hall.levels[0].objects.push_back(goal);
  return WriteCampaignData(CampaignData{{first, hall}});
}

// Holds a key for steps of the game until the figure stands on `cell` or
// the goal is reached (at most `limit` steps).
void Walk(TestPlayWindow* play, Qt::Key key, QPoint cell, int limit = 60) {
  Game& g = play->game();
  QTest::keyPress(play, key);
  for (int i = 0; i < limit && play->GoalStep() == 0; ++i) {
    const TMazeObject* figure = g.objects.Get(g.LocalPlayer->obj);
    if (figure != nullptr && QPoint(figure->x, figure->y) == cell) break;
    play->Step();
  }
  QTest::keyRelease(play, key);
}

TEST(RecordSolution, APlayedLevelIsSavedAsASolutionTheSimulatorAccepts) {
  Editor e;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("proba.mmc"));
  WriteFile(path, TinyCampaign());
  ASSERT_EQ(e.window.OpenFile(path, true), QString());
  // Without moves the map has no goal reached: the solution is what solves it.
  const SimRun idle = RunSim(path, {QStringLiteral("--map"), QStringLiteral("1"), QStringLiteral("--ticks"),
                                    QStringLiteral("200"), QStringLiteral("--expect-goal")});
  ASSERT_EQ(idle.status, 3) << idle.err;

  e.window.structure().Choose(1, 0);
  e.Trigger("TestPlay");
  auto* play = e.window.findChild<TestPlayWindow*>();
  ASSERT_NE(play, nullptr);
  // The keys go to the test play's window, as when the author plays.
  QApplication::setActiveWindow(play);
  play->setFocus();
  // A game started at the cursor is no solution; Ctrl+R starts the map over
  // from its own start and records.
  EXPECT_FALSE(play->Replayable());
  QTest::keyClick(play, Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(play->Replayable());
  Game& g = play->game();
  ASSERT_EQ(g.CurrentMapIndex, 1);
  // Idle steps first: the recording keeps the steps' numbers.
  for (int i = 0; i < 5; ++i) play->Step();
  Walk(play, Qt::Key_Right, QPoint(6, 6));
  Walk(play, Qt::Key_Up, QPoint(6, 5));
  Walk(play, Qt::Key_Right, QPoint(9, 5));
  ASSERT_GT(play->GoalStep(), 5);

  // Ctrl+S proposes CAMPAIGN.mmc.N.in beside the campaign.
  EXPECT_EQ(play->SolutionPath(), path + QStringLiteral(".1.in"));
  AnswerNextDialog([](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    if (files == nullptr) {
      ADD_FAILURE() << dialog->metaObject()->className() << " " << dialog->windowTitle().toStdString();
      dialog->close();
      return;
    }
    QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
  });
  QTest::keyClick(play, Qt::Key_S, Qt::ControlModifier);
  const std::string solution = FileBytes(path + QStringLiteral(".1.in"));
  ASSERT_EQ(solution, play->SolutionText());
  EXPECT_NE(solution.find("# ticks " + std::to_string(play->GoalStep()) + "\n"), std::string::npos) << solution;
  EXPECT_EQ(solution.find("\n1 0 "), std::string::npos) << "an idle step was recorded:\n" << solution;

  const SimRun run = RunSim(path, {QStringLiteral("--map"), QStringLiteral("1"), QStringLiteral("--input"),
                                   path + QStringLiteral(".1.in"), QStringLiteral("--ticks"),
                                   QString::number(play->GoalStep() + 50), QStringLiteral("--expect-goal")});
  EXPECT_EQ(run.status, 0) << run.err << solution;
  // At the very step the test play reached it (a line of its own: a
  // sanitizer build may write its own notes before it).
  EXPECT_NE(("\n" + run.err).find("\ngoal " + std::to_string(play->GoalStep()) + " 1 Hall"), std::string::npos)
      << run.err;
}

TEST(RecordSolution, AGameStartedAtTheCursorIsNotSaved) {
  App();
  TestPlayWindow play(ShippedCatalogue(), QString::fromStdString(BuiltGameDir()));
  const CampaignData data = ReadCampaignData(TinyCampaign());
  ASSERT_EQ(play.Start(data, 1, 0, QPoint(4, 6)), QString());
  play.Step();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("x.in"));
  EXPECT_FALSE(play.SaveSolution(file).isEmpty());
  EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
}  // namespace quorvex::editor::test
