// Recording the games a machine plays into a replay file (replay_format.h)
// while they run. The recorder only reads the world: it draws no random
// number and changes nothing that the world step or the world hash sees.
//
// Whoever drives the game calls, for every game start and world step:
//   Start(g, setup, ...)   after the campaign is loaded, right before StartGame
//   Started(g)             right after StartGame (also when it failed)
//   BeforeStep(g, message) right before WorldStep(g, message)
//   AfterStep(g)           right after it (also when it failed)
//   Answer(text)           whenever a script's input box gave an answer
// and Close(g) at the end. A failing write stops the recording (one line on
// stderr) and never the game.
#pragma once

#include <QFile>

#include <cstdint>
#include <memory>
#include <string>

#include "core/replay/replay_format.h"

namespace quorvex {

struct Game;
struct GameSetup;

class ReplayRecorder {
 public:
  // Creates `path` (it must not exist yet) and writes the file's preamble and
  // the header. Throws GameError when the file cannot be created.
  ReplayRecorder(const std::string& path, const ReplayHeader& header);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  void Start(const Game& g, const GameSetup& setup, bool friendlyFire);
  void Started(const Game& g);
  void BeforeStep(const Game& g, const TickMessage& message);
  void AfterStep(const Game& g);
  void Answer(const std::string& text);
  // Records the end mark and closes the file; the recorder records nothing
  // after it.
  void Close(const Game& g);

  const std::string& Path() const { return path_; }
  int32_t Steps() const { return steps_; }
  bool Failed() const { return failed_; }

 private:
  void Add(const ReplayRecord& record);
  void Hash(const Game& g);
  void Flush();

  std::string path_;
  QFile file_;
  std::string pending_;  // records of the block being filled
  bool open_ = false;
  bool failed_ = false;
  bool started_ = false;
  int32_t steps_ = 0;
  int32_t expectedTicks_ = 0;   // TickCount as the last step left it
  uint16_t connections_ = 0;
  int32_t mapStartsBefore_ = 0;
};

// The header of a recording of g's campaign on this kind of machine.
ReplayHeader ReplayHeaderOf(const Game& g, MachineKind machine);

// The bits of the slots whose client is connected on the host.
uint16_t ConnectionMask(const Game& g);

// Starts a recording of g in its log folder (made when missing), named as
// the text log of the game about to start: GameFileStem of the moment, with
// the suffix FreeFileStem gives when the name is taken, and ".qvr". That
// game's log takes the same name with ".txt". nullptr, after one line on
// stderr, when no file can be created.
std::unique_ptr<ReplayRecorder> OpenRecording(Game& g, MachineKind machine);

}  // namespace quorvex
