// Watching a recording: a window that steps a replay without any network and
// shows the level, the status panel and the messages as the chosen player
// saw them. Play and pause, speed from 1/4x to 8x, one tick forward, a slider
// to jump to any tick, and the player whose view is shown.
//
// Jumps start from copies of the world that a second run takes while it
// scans the recording ahead, a little at a time whenever the window is idle
// (replay_seek.h).
//
// The window owns the recording and the game it steps; the world is only
// read for the picture (the paint's animation frames aside, which the world
// hash leaves out), so the recorded hashes are still checked on the way and a
// desync shows in the position line.
//
// A recording that is damaged, or cut off inside a block, plays up to the
// damage, and a note under the controls says after which tick it ends and
// where in the file (block and offset); a recording cut off at a block's end
// (the game never closed it) is noted too.
#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

#include "core/render/level_view.h"
#include "core/replay/replay_format.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace quorvex {

struct Catalogue;
class ReplayRun;
class ReplaySeeker;

class ReplayWindow : public QWidget {
  Q_OBJECT

 public:
  // The speeds of the speed box, as factors of the recorded game speed.
  static constexpr double Speeds[] = {0.25, 0.5, 1, 2, 4, 8};

  // Reads the recording at `path` and finds its campaign (beside it, then in
  // gameDir/map). Throws GameError when the file or the campaign fails.
  ReplayWindow(const std::string& path, const std::string& gameDir, std::shared_ptr<const Catalogue> catalogue,
               QWidget* parent = nullptr);
  ~ReplayWindow() override;

  void Play();
  void Pause();
  bool Playing() const { return timer_.isActive(); }
  // An index into Speeds.
  void SetSpeed(int index);
  // One tick forward (pauses first).
  void StepForward();
  // Shows the world after `tick` steps (0: the first start).
  void JumpTo(int32_t tick);
  // Shows the view of slot `slot`.
  void ShowPlayer(int32_t slot);

  int32_t Tick() const;
  int32_t LastTick() const { return replay_.steps; }
  int32_t ShownPlayer() const { return shownSlot_; }
  const ReplayRun& Run() const;
  const ReplaySeeker& Seeker() const { return *seeker_; }
  const QImage& Picture() const { return view_.OffscreenBitmap; }
  QString PositionText() const;
  // What the note says about the end of the recording (empty: it ended as
  // recorded).
  QString NoteText() const;
  // The status panel and the message log as shown.
  QString PanelText() const;
  QString LogText() const;

 private:
  void Advance();
  void Render();
  void FillPlayers();
  QString QFileInfoName() const;

  std::string path_;
  std::string gameDir_;
  std::string campaign_;
  std::shared_ptr<const Catalogue> catalogue_;
  Replay replay_;
  std::unique_ptr<ReplaySeeker> seeker_;
  LevelView view_;
  int32_t shownSlot_ = -1;
  // The log shown: whose, and after how many changes of the logs.
  int32_t logSlot_ = -1;
  uint64_t logChanges_ = ~uint64_t{0};
  int speedIndex_ = 2;
  QTimer timer_;
  QTimer scan_;  // scans ahead while the window is idle

  QLabel* picture_ = nullptr;
  QLabel* panel_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* step_ = nullptr;
  QComboBox* speed_ = nullptr;
  QComboBox* player_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* position_ = nullptr;
  QLabel* note_ = nullptr;
};

}  // namespace quorvex
