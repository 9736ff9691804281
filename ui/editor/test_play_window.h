// Test play (F5): the level being edited played at once by one player, in a
// window of its own. The map is copied out of the editor (the editor's
// document is never touched) into a scratch campaign with one start point,
// at the cell under the mouse or else at the map's first start point, and
// started as a one-player host game; the window steps it on a timer with the
// game's key reader and draws it with the game's renderer. Closing the
// window (or Escape) ends the game and returns to the editor.
//
// Every step's input word is recorded. Ctrl+R starts the map again from its
// own start, as quorvex-sim starts it (the whole campaign, map N, seed 1),
// so that the recording, saved with Ctrl+S as a solution file
// (CAMPAIGN.mmc.N.in: lines "TICK SLOT WORD"), plays the same game under
// `quorvex-sim --map N --input FILE --expect-goal`. The recording ends at the
// map's first goal.
#pragma once

#include <QPoint>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game/controls.h"
#include "core/game/host.h"
#include "core/play/headless_game.h"
#include "core/settings/key_bindings.h"
#include "ui/editor/campaign_data.h"

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace quorvex {
struct Catalogue;
struct Game;
struct LevelView;
}

namespace quorvex::editor {

// The scratch campaign of a test play: map `map` of data alone, its start
// points replaced by one of side 0 at `cell` of `level` when that cell is on
// the level and is neither wall nor water, else by its first start point.
// Empty when the map does not exist.
CampaignData TestPlayCampaign(const CampaignData& data, int map, int level, QPoint cell);

class TestPlayWindow : public QWidget {
  Q_OBJECT

 public:
  TestPlayWindow(std::shared_ptr<const Catalogue> catalogue, QString gameDir, QWidget* parent = nullptr);
  ~TestPlayWindow() override;

  // Starts the game; returns the game's message when it cannot start.
  QString Start(const CampaignData& data, int map, int level, QPoint cell,
                const std::string& script = std::string());
  // Starts map `map` of the whole campaign from its own start point, the way
  // quorvex-sim starts it, and records a solution from its first step.
  QString StartRecording(const CampaignData& data, int map, const std::string& script);
  // Where "Сохранить решение" proposes to write: the campaign file's own path
  // (the solution's name is made from it).
  void SetCampaignPath(const QString& path) { campaignPath_ = path; }
  // The solution file's name for the map played: CAMPAIGN.mmc.N.in beside the campaign.
  QString SolutionPath() const;
  // Whether the recording can be played back by quorvex-sim (it began at
  // the map's start), and the step of the map goal it reached (0: none yet).
  bool Replayable() const { return replayable_; }
  int32_t GoalStep() const { return goalStep_; }
  // The solution file's text.
  std::string SolutionText() const;
  // Writes the solution to path; returns the error (empty when written).
  QString SaveSolution(const QString& path);
  Game& game() { return *game_; }
  // One world step with the keys held now (the timer's work).
  void Step();
  // The picture of the game as the window shows it.
  QImage Picture() const;

 protected:
  // Starts map `map` of campaign as one player's host game.
  QString Launch(const CampaignData& campaign, int map, bool replayable);
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<const Catalogue> catalogue_;
  QTemporaryDir folder_;
  HeadlessHost host_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<LevelView> view_;
  HeadlessSetup setup_;
  Controls controls_;
  KeyBindings keys_;
  int32_t step_ = 0;
  // The recording: (step, word) of every step with an input.
  std::vector<std::pair<int32_t, uint16_t>> recorded_;
  bool replayable_ = false;
  int32_t goalStep_ = 0;
  int startMap_ = 0;
  CampaignData data_;
  std::string script_;
  QString campaignPath_;
  QTimer* timer_;
  QLabel* status_;
  QPlainTextEdit* log_;
};

}  // namespace quorvex::editor
