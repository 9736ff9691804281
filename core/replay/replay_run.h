// Stepping a recording again: a game without network or window that takes
// its starts, tick messages and input-box answers from a replay, as the
// machine that recorded it took them from its lobby, its host and its user,
// and checks every recorded world hash on the way.
#pragma once

#include <QTemporaryDir>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "core/game/host.h"
#include "core/replay/replay_format.h"
#include "core/replay/replay_views.h"

namespace quorvex {

struct Catalogue;
struct Game;

// The host of a replayed game: input boxes answer what the recording says
// they answered (their default text once the recorded answers run out).
// Every message and every change of the log is handed to the players'
// views of the run.
class ReplayHost : public HeadlessHost {
 public:
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  void LogChanged() override;
  void MessageMade(const TPlayer* to, const std::string& line) override;
  std::deque<std::string> answers;
  const Game* game = nullptr;
  ReplayViews* views = nullptr;
};

// The first place where the replayed world is not the recorded one.
struct ReplayMismatch {
  int32_t step = 0;  // the step after which it was found (0: at the first start)
  std::string what;  // UTF-8, for the terminal
};

class ReplayRun;

// A run at one step, kept to come back to: a copy of its game and of every
// counter and queue of the run.
class ReplaySnapshot {
 public:
  ReplaySnapshot();
  ~ReplaySnapshot();
  ReplaySnapshot(const ReplaySnapshot&) = delete;
  ReplaySnapshot& operator=(const ReplaySnapshot&) = delete;

  int32_t Step() const { return steps_; }
  // Bytes held, roughly: the game's records, strings and script variables.
  size_t Bytes() const;

 private:
  friend class ReplayRun;
  HeadlessHost host_;  // the copy is never stepped: its host is never called
  std::unique_ptr<Game> game_;
  size_t next_ = 0;
  int32_t steps_ = 0;
  int32_t hashesChecked_ = 0;
  bool started_ = false;
  std::optional<ReplayTick> lastTick_;
  std::optional<ReplayMismatch> mismatch_;
  std::deque<std::string> answers_;
  std::string errors_;
  ReplayViews views_;
};

// Where to find the campaign of a recording: `given` when not empty, else the
// campaign file name beside the replay, else in gameDir/map. Throws GameError
// when none is found, or when the file found (or given) has other campaign or
// script digests than the recording names.
std::string FindReplayCampaign(const Replay& replay, const std::string& replayPath,
                               const std::string& gameDir, const std::string& given);

class ReplayRun {
 public:
  // The replay is read, not copied: it must outlive the run. The text logs
  // that the replayed games save at their starts go to a folder of the
  // run's own, removed with it.
  ReplayRun(const Replay& replay, std::shared_ptr<const Catalogue> catalogue, const std::string& campaignPath);
  ~ReplayRun();
  ReplayRun(const ReplayRun&) = delete;
  ReplayRun& operator=(const ReplayRun&) = delete;

  // Plays the records up to and including the next world step and the
  // records that belong to it (its hash, its map start). False when the
  // recording has no step left; what follows the last step is played then.
  bool Step();
  // Steps until `step` steps are done or the recording ends.
  void RunTo(int32_t step);
  // Plays the records before the next step (the first start, say) without
  // stepping.
  void Prepare();

  Game& game() { return *game_; }
  const Game& game() const { return *game_; }
  ReplayHost& host() { return host_; }
  int32_t StepsDone() const { return steps_; }
  // The message of the step done last (none before the first step).
  const std::optional<ReplayTick>& LastTick() const { return lastTick_; }
  // The first mismatch found so far, if any.
  const std::optional<ReplayMismatch>& Mismatch() const { return mismatch_; }
  // Recorded hashes compared so far.
  int32_t HashesChecked() const { return hashesChecked_; }
  // Errors the game would have shown in boxes (Windows-1251, one per line).
  const std::string& Errors() const { return host_.errors; }
  // What each player saw: messages and the sight of each side.
  const ReplayViews& Views() const { return views_; }

  // Keeps this run's state in `snapshot`, or brings it back from one made by
  // any run of the same recording: stepping on from there gives exactly what
  // stepping on from where it was taken gives.
  void Save(ReplaySnapshot& snapshot) const;
  void Restore(const ReplaySnapshot& snapshot);

 private:
  void Play(const ReplayRecord& record);
  void QueueAnswers();
  void StartGame(const ReplayStart& start);
  void Note(const std::string& what);
  bool ChangedDuringStep(size_t from) const;

  const Replay& replay_;
  QTemporaryDir logs_;
  ReplayViews views_;
  ReplayHost host_;
  std::unique_ptr<Game> game_;
  size_t next_ = 0;  // the next record to play
  int32_t steps_ = 0;
  int32_t hashesChecked_ = 0;
  bool started_ = false;
  std::optional<ReplayTick> lastTick_;
  std::optional<ReplayMismatch> mismatch_;
};

}  // namespace quorvex
