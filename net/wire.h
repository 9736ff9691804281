// The four messages between host and clients, written and read byte by byte,
// little-endian, packed. No message carries its length: every receiver knows
// the size of the next one from its own state (see host.cpp and client.cpp).
//
// Short strings of capacity n take n + 1 bytes: a length byte, the characters
// (Windows-1251), then unused bytes. A length byte above n is read as n; the
// unused bytes are zeroed when sending.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/game/tick_message.h"
#include "core/world/digest.h"
#include "core/world/records.h"

namespace quorvex {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline constexpr size_t HelloSize = 89;
inline constexpr size_t InputSize = 2;
inline constexpr size_t StateSize = 417;
inline constexpr size_t TickHeaderSize = 8;
inline constexpr size_t MaxTickSize = TickHeaderSize + 2 * MaxSlots;  // 40

// The first two bytes of a hello; never an input word (direction 6 does not
// exist), so a host reading inputs knows a hello follows.
inline constexpr uint16_t HelloKind = 6;

// Bits of LobbyState::flags (the tick's flags use the same bits).
inline constexpr uint32_t StateStart = 1;         // this state starts the game
inline constexpr uint32_t StateFriendlyFire = 2;  // "Огонь по своим"
inline constexpr uint32_t StateNoChanges = 4;     // "Запретить изменения"

inline constexpr size_t NameCapacity = 16;
inline constexpr size_t PasswordCapacity = 64;
inline constexpr size_t MapNameCapacity = 32;

// Hello, client to host, 89 bytes:
//   offset size field
//   0      2    kind: uint16, always 6
//   2      1    side: uint8, own side list index 0..8 (no selection is sent as 1)
//   3      4    character: int32, own character list index
//   7      17   name: short string of capacity 16
//   24     65   password: short string of capacity 64
struct Hello {
  uint8_t side = 1;
  int32_t character = 0;
  std::string name;      // Windows-1251, at most 16 characters
  std::string password;  // Windows-1251, at most 64 characters
};

Bytes EncodeHello(const Hello& hello);
// nullopt unless exactly 89 bytes; the kind field is not checked (the host's
// framing has already taken the bytes as a hello).
std::optional<Hello> DecodeHello(ByteView bytes);

// Input, client to host, 2 bytes:
//   0      2    input word: uint16, bits 0..2 direction (7 none), bits 3..15 weapon kind
Bytes EncodeInput(uint16_t word);
std::optional<uint16_t> DecodeInput(ByteView bytes);

// State, host to client, 417 bytes: the lobby's roster and game setup.
//   0      4    flags: uint32 (StateStart, StateFriendlyFire, StateNoChanges)
//   4      4    seed: uint32, the host's random seed
//   8      4    countdown: int32, ticks to a dedicated server's next game; -1 none
//   12     2    speed: uint16, game timer interval in ms
//   14     1    your_slot: uint8, the receiver's slot
//   15     1    slot_count: uint8, 1..16 (a larger value is read as 16)
//   16     33   map_name: short string of capacity 32
//   49     16   campaign_digest
//   65     16   exe_digest
//   81     16   script_digest (all zero without a script)
//   97     272  names: 16 short strings of capacity 16, slot 0 first
//   369    16   sides: 16 x uint8
//   385    32   chars: 16 x uint16
struct LobbyState {
  uint32_t flags = 0;
  uint32_t seed = 0;
  int32_t countdown = 0;
  uint16_t speed = 0;
  uint8_t your_slot = 0;
  uint8_t slot_count = 0;
  std::string map_name;
  Digest campaign_digest{};
  Digest exe_digest{};
  Digest script_digest{};
  std::array<std::string, MaxSlots> names;
  std::array<uint8_t, MaxSlots> sides{};
  std::array<uint16_t, MaxSlots> chars{};

  friend bool operator==(const LobbyState&, const LobbyState&) = default;
};

Bytes EncodeState(const LobbyState& state);
// nullopt unless exactly 417 bytes. your_slot comes as sent: the receiver
// checks it against slot_count before it uses it.
std::optional<LobbyState> DecodeState(ByteView bytes);

// Tick, host to client, 8 + 2 * slot_count bytes (10 to 40):
//   0      4    flags: uint32; bit 0 = the host restarts the game
//   4      4    seed: uint32, the seed of this step
//   8      2n   input words of slots 0..n-1 (uint16; 0xFFFF for a slot without a player)
// The length of a tick message of a game with slotCount slots (clamped to 0..16).
size_t TickLength(int64_t slotCount);
Bytes EncodeTick(const TickMessage& tick, size_t length);
// Reads a tick of 8 + 2n bytes (n = 0..16); input words of slots n and
// beyond are 0xFFFF. nullopt for any other size.
std::optional<TickMessage> DecodeTick(ByteView bytes);

}  // namespace quorvex
