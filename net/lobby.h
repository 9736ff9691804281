// The lobby's rules that need no window and no connection: who fits on
// which side, the game setup a roster gives, the side table, the texts of
// the lobby caption and the reading of the address and speed boxes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/start.h"
#include "core/world/records.h"
#include "net/wire.h"

namespace quorvex {

struct Catalogue;

inline constexpr int32_t SideCount = 8;        // sides 1..8 have a colour and a name
inline constexpr int32_t DefaultServerPort = 4000;
inline constexpr int32_t MinSpeed = 40;        // a state's speed below this keeps the own
inline constexpr int32_t MaxSpeed = 500;       // the slowest game the speed box and the slider set

// The start-point capacity rule. Counts per side 0..16 the slots of the
// roster with a side, plus `side` itself when it is above 0, less the start
// points of the first map reserved for each side (a start point side outside
// 0..16 counts as 0, open to any side); then every side's surplus goes to
// count 0. True when count 0 is at most 0: the players beyond their side's
// own start points fit on the open ones. side -1 asks about the roster alone.
bool SideFits(const LobbyState& roster, const std::vector<TStartPoint>& firstMapStarts, int32_t side);

// The side a hello asks for as the host takes it: 0..16 as sent; a value
// above 16 (a sender without a selection) is side 1.
uint8_t HelloSide(uint8_t side);

// The game setup a roster gives: slots 0..slot_count-1 with their names,
// sides and characters (a character beyond the catalogue's group 0 is 0), the
// connection of each slot from `slotSockets`, and this machine's slot
// (-1: no local player).
GameSetup RosterSetup(const LobbyState& roster, const Catalogue& catalogue,
                      const std::array<int32_t, MaxSlots>& slotSockets, int32_t ownSlot);

// The receiving machine's slot of a state: your_slot when it names a slot
// below slot_count, else -1 (a client without a local player, which waits
// like a client without a side).
int32_t OwnSlotOf(const LobbyState& state);

// The highest valid character index of the catalogue (-1 without group 0).
int32_t LastCharacter(const Catalogue& catalogue);

// Side captions and colours (Windows colour values 0x00BBGGRR). The list
// caption of side 0..8, the slot menu caption of side 1..8 and the roster
// label colour of side 0..8; nullopt outside those ranges.
std::optional<std::string> SideListCaption(int64_t side);   // Windows-1251
std::optional<std::string> SideMenuCaption(int64_t side);   // Windows-1251
std::optional<uint32_t> SideColour(int64_t side);
inline constexpr uint32_t EmptySlotColour = 0x000000;  // slots at or beyond slot_count

// "Ошибка", the caption of every network error box (Windows-1251).
const std::string& ErrorCaption();

// "<пусто>", the name an unused slot shows (Windows-1251).
const std::string& EmptySlotName();

// "Настройки игры - map" or "Настройки игры - <соединение отсутствует>".
std::string LobbyCaption(const std::string& mapName);

// Every how many countdown ticks a waiting client says hello again: 20000 /
// speed rounded (halves to even); 0 when that is 0 (never).
int32_t HelloEvery(int32_t speed);

// A number as the lobby's boxes read one: optional blanks, an optional sign
// and decimal digits, nothing after them, within int32; nullopt otherwise.
std::optional<int32_t> BoxNumber(const std::string& text);

// The speed box as the host broadcasts it: its number, 40 when it is none.
// The wire field has 16 bits: a number beyond them is taken at the nearest
// end (0 or 65535), never cut to its low bits.
uint16_t SpeedOfBox(const std::string& text);

// The value the host's speed box takes when its editing is finished: the
// number typed (optional blanks and sign, then digits, however many) kept
// within MinSpeed..MaxSpeed as the settings slider keeps it; nullopt when
// the text is no number (the box then goes back to the speed it had).
std::optional<int32_t> EditedSpeed(const std::string& text);

struct ServerAddress {
  std::string host;  // Windows-1251
  uint16_t port = DefaultServerPort;
};

// The address box: the host before the first colon and the port in the up
// to 5 characters after it; without a colon, or when those characters are
// not a port number (1..65535), the server's own port.
ServerAddress ParseAddress(const std::string& text, uint16_t serverPort);

}  // namespace quorvex
