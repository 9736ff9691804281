// Fuzzing the replay reader and the replay run: whatever bytes a .qvr file
// holds, reading it either gives a recording or a GameError, and stepping a
// recording that reads (on a small room, whatever campaign it names) ends
// without a crash, a hang or a memory error; and a jump in it, from the
// copies of the world kept on the way, lands on the world that stepping
// reaches.
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game/game.h"
#include "core/game/world_hash.h"
#include "core/replay/replay_format.h"
#include "core/replay/replay_run.h"
#include "core/replay/replay_seek.h"
#include "core/world/catalogue.h"
#include "core/world/errors.h"

namespace {

using namespace quorvex;

// Recordings with more steps are only read: the run is what costs time.
constexpr int32_t MaxSteps = 2000;

// A folder with a room of four start points, written once.
const std::string& RoomDir() {
  static const std::string dir = [] {
    const QString path = QDir::temp().filePath(QStringLiteral("quorvex-replay-fuzz"));
    QDir().mkpath(path + QStringLiteral("/map"));
    QDir().mkpath(path + QStringLiteral("/Log"));
    QFile file(path + QStringLiteral("/map/room.mmc"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      file.write("Room\r\n~\r\n#\r\nO 7 0 6 2 5 0 0 0 0 0\r\nO 1 0 9 9 0 0 0 0 0 0\r\n"
                 "S 0 0 2 2\r\nS 0 0 4 4\r\nS 1 0 6 6\r\nS 2 0 8 8\r\n$\r\n");
    }
    return path.toStdString();
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Replay replay;
  try {
    replay = ParseReplay(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const GameError&) {
    return 0;
  }
  if (replay.steps > MaxSteps) return 0;
  const auto catalogue = std::make_shared<const Catalogue>();
  const std::string room = RoomDir() + "/map/room.mmc";
  ReplayRun run(replay, catalogue, room);
  run.Prepare();
  std::vector<uint64_t> hashes{WorldHash(run.game())};
  while (run.Step()) hashes.push_back(WorldHash(run.game()));
  ReplaySeeker seeker(replay, catalogue, room, 8);
  const auto last = static_cast<int32_t>(hashes.size()) - 1;
  for (const int32_t to : {last, last / 2, last / 2 + 1, 0, last}) {
    // A recording damaged in its first block holds no step: there is only
    // tick 0 to jump to.
    if (to > last) continue;
    seeker.JumpTo(to);
    if (seeker.Run().StepsDone() != to || WorldHash(seeker.Run().game()) != hashes[static_cast<size_t>(to)]) {
      __builtin_trap();
    }
  }
  return 0;
}
