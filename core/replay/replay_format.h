// The replay file (.qvr): one machine's recording of the games it played,
// enough to step the same worlds again.
//
// File layout (every number little-endian):
//   offset  size  field
//   0       4     magic "QVR" 0x1A
//   4       2     format version (ReplayFormatVersion)
//   6       ...   blocks, one after another:
//                   0  4  length L of the packed bytes (1..MaxReplayBlock)
//                   4  L  the block's records packed by zlib (Qt's qCompress:
//                         4 bytes big-endian unpacked length, then the zlib
//                         stream with its own Adler-32 check)
// The writer appends one whole block at a time and flushes it, so a game that
// is killed leaves every block written before; only the last few steps of the
// last unfinished block are lost. A block that is cut off or damaged ends the
// recording there: every block before it is still read.
//
// Records inside the blocks: one byte of kind, then its fields. Texts are a
// 16-bit length and Windows-1251 bytes.
//   Header       program text, campaign file name, campaign, program and
//                script digests (16 bytes each), machine kind (1), the local
//                time the recording began (text). Always the first record.
//   Start        a game (re)starts: restart flag (1), seed before the start (4),
//                map (4), host (1), dedicated server (1), own slot (4),
//                friendly fire (1), speed in ms (2), slot count (1), then per
//                slot name (text), side (1), character (2), connected (1)
//   Tick         one world step's message: flags (4), seed (4), word count
//                n (1), n input words (2 each)
//   Answer       the text a script's input box got during the step or start
//                before it (text)
//   Hash         step number (4), TickCount (4), world hash without the seed
//                (8) after it (WorldHashWithoutSeed); step 0 after a start
//   TickCount    TickCount set between steps (4) (the host resets it)
//   Connections  slots whose client is connected, bit per slot (2)
//   MapStart     step number (4), map started during that step (4)
//   End          the recording was closed properly
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/game/tick_message.h"
#include "core/world/digest.h"

namespace quorvex {

inline constexpr char ReplayMagic[4] = {'Q', 'V', 'R', '\x1A'};
inline constexpr uint16_t ReplayFormatVersion = 1;
inline constexpr size_t ReplayPreambleSize = 6;
// A block's packed and unpacked size never exceed this.
inline constexpr uint32_t MaxReplayBlock = 4u << 20;
// The world hash is recorded after every this many steps.
inline constexpr int32_t ReplayHashEvery = 25;
inline constexpr const char* ReplayProgram = "Quorvex v0.15";

enum class MachineKind : uint8_t { Host = 0, Client = 1, Server = 2 };

struct ReplayHeader {
  std::string program = ReplayProgram;
  std::string campaign;  // the campaign file's name, without folder (Windows-1251)
  Digest campaignDigest{};
  Digest exeDigest{};
  Digest scriptDigest{};
  MachineKind machine = MachineKind::Host;
  std::string started;  // local date and time, Windows-1251
};

struct ReplaySlot {
  std::string name;
  int32_t side = 0;
  int32_t character = 0;
  bool connected = false;  // the host had a connection for this slot
};

struct ReplayStart {
  bool restart = false;  // not the recording's first start
  uint32_t seed = 0;
  int32_t map = 0;
  bool isHost = false;
  bool serverMode = false;
  int32_t ownSlot = 0;
  bool friendlyFire = false;
  int32_t speed = 70;
  std::vector<ReplaySlot> slots;  // 0..16 (a server may start without players)
};

struct ReplayTick {
  TickMessage message;  // words beyond `words` are -1
  int32_t words = 0;    // input words carried: one per slot of the game
};

struct ReplayAnswer {
  std::string text;
};

struct ReplayHash {
  int32_t step = 0;
  int32_t tickCount = 0;
  uint64_t hash = 0;
};

struct ReplayTickCount {
  int32_t value = 0;
};

struct ReplayConnections {
  uint16_t mask = 0;
};

struct ReplayMapStart {
  int32_t step = 0;
  int32_t map = 0;
};

struct ReplayEnd {};

using ReplayRecord = std::variant<ReplayHeader, ReplayStart, ReplayTick, ReplayAnswer, ReplayHash,
                                  ReplayTickCount, ReplayConnections, ReplayMapStart, ReplayEnd>;

// Appends the record's bytes to `out`.
void EncodeRecord(const ReplayRecord& record, std::string& out);

// The file's first bytes: magic and format version.
std::string ReplayPreamble();
// One block of records as it goes into the file. Throws GameError when the
// records are too large for one block.
std::string PackBlock(const std::string& records);

// Where a recording stops being readable: a block cut off or damaged.
struct ReplayDamage {
  int32_t block = 0;    // counting from 1
  int64_t offset = 0;   // of the block in the file
  std::string message;  // what is wrong and where, Windows-1251
};

// A whole recording as read back.
struct Replay {
  ReplayHeader header;
  std::vector<ReplayRecord> records;  // after the header, in file order
  bool ended = false;                 // the End record was there
  int32_t steps = 0;                  // Tick records
  // The records end before the damage when there is one; `steps` is then
  // the last tick read whole.
  std::optional<ReplayDamage> damage;
};

// Reads a recording from its bytes. A block cut off or damaged ends it: the
// records read before are kept and `damage` names the block, its offset in
// the file and what is wrong. Throws GameError, naming what is wrong and
// where, for a file that is not a recording, of another format version, or
// damaged before its header could be read. Qt's own warnings about data that
// does not unpack are kept off the terminal.
Replay ParseReplay(const std::string& bytes);
// Reads the file; throws GameError when it cannot be read or parsed.
Replay ReadReplayFile(const std::string& path);

}  // namespace quorvex
