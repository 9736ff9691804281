/*
 * Turns lobby data into values the game can use: side choices into a yes or no against the map's
 * start points, a roster into a game setup, typed text into numbers and addresses. The functions
 * keep no state between calls beyond a few constant captions, so their order is the caller's
 * matter. A hello's side byte goes through HelloSide before it is tested for room and stored in
 * the roster. Captions are written here in UTF-8 and leave as Windows-1251.
 */
#include "net/lobby.h"

#include <array>
#include <algorithm>
#include <cmath>

#include "core/world/catalogue.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// Sides as the start points and the capacity rule count them.
constexpr int32_t MaxCountedSide = 16;

struct SideRow {
  const char* list;  // UTF-8
  const char* menu;  // UTF-8; empty for side 0, which has no menu item
  // Blue is in the high byte and red in the low one: 0xFF0000 is the blue side, 0x0000FF the
  // bright red.
  uint32_t colour;
};

constexpr std::array<SideRow, SideCount + 1> SideTable{{
    {"Нет", "", 0x808080},
    {"Синий", "(1) Синий", 0xFF0000},
    {"Зеленый", "(2) Зеленый", 0x008000},
    {"Красный", "(3) Красный", 0x000080},
    {"Желтый", "(4) Коричневый", 0x008080},
    {"Фиолетовый", "(5) Фиолетовый", 0x800080},
    {"Оранжевый", "(6) Оранжевый", 0x007EFD},
    {"Ярко-красный", "(7) Ярко-красный", 0x0000FF},
    {"Голубой", "(8) Голубой", 0xE8E800},
}};

}  // namespace

// Tests the roster with one more player on side, so the asking player's own entry must be cleared
// first or it counts twice. Players beyond their side's start points need points of no side. With
// two players on side 1, one point of side 1 and one of side 0, count[1] is 1 and count[0] goes
// from -1 to 0, which fits; a third player makes it 1 and is refused.
bool SideFits(const LobbyState& roster, const std::vector<TStartPoint>& firstMapStarts, int32_t side) {
  std::array<int64_t, MaxCountedSide + 1> count{};
  for (uint8_t s : roster.sides) {
    if (s > 0 && s <= MaxCountedSide) count[s] += 1;
  }
  if (side > 0 && side <= MaxCountedSide) count[side] += 1;
  for (const TStartPoint& point : firstMapStarts) {
    const int32_t s = point.side >= 0 && point.side <= MaxCountedSide ? point.side : 0;
    count[s] -= 1;
  }
  for (int32_t s = 1; s <= MaxCountedSide; ++s) {
    // Only a shortage is carried over: spare points of one side do not help another.
    if (count[s] > 0) count[0] += count[s];
  }
  return count[0] <= 0;
}

uint8_t HelloSide(uint8_t side) { return side > MaxCountedSide ? 1 : side; }

// Gives -1 when there are no characters, which makes RosterSetup replace every choice with 0.
int32_t LastCharacter(const Catalogue& catalogue) {
  if (catalogue.ObjectTypes.empty()) return -1;
  return static_cast<int32_t>(catalogue.ObjectTypes[0].size()) - 1;
}

GameSetup RosterSetup(const LobbyState& roster, const Catalogue& catalogue,
                      const std::array<int32_t, MaxSlots>& slotSockets, int32_t ownSlot) {
  GameSetup setup;
  const int32_t last = LastCharacter(catalogue);
  const int32_t count = std::min<int32_t>(roster.slot_count, MaxSlots);
  for (int32_t i = 0; i < count; ++i) {
    LobbySlot slot;
    slot.name = roster.names[i].substr(0, NameCapacity);
    slot.side = roster.sides[i];
    slot.character = roster.chars[i] > last ? 0 : roster.chars[i];
    slot.socket = slotSockets[i];
    // Empty slots are added too, so that an index in the setup's roster stays the slot number.
    setup.roster.push_back(slot);
  }
  setup.ownSlot = ownSlot;
  return setup;
}

int32_t OwnSlotOf(const LobbyState& state) {
  const int32_t count = std::min<int32_t>(state.slot_count, MaxSlots);
  return state.your_slot < count ? state.your_slot : -1;
}

std::optional<std::string> SideListCaption(int64_t side) {
  if (side < 0 || side > SideCount) return std::nullopt;
  return Cp1251FromUtf8(SideTable[side].list);
}

std::optional<std::string> SideMenuCaption(int64_t side) {
  if (side < 1 || side > SideCount) return std::nullopt;
  return Cp1251FromUtf8(SideTable[side].menu);
}

std::optional<uint32_t> SideColour(int64_t side) {
  if (side < 0 || side > SideCount) return std::nullopt;
  return SideTable[side].colour;
}

const std::string& ErrorCaption() {
  static const std::string caption = Cp1251FromUtf8("Ошибка");
  return caption;
}

const std::string& EmptySlotName() {
  static const std::string empty = Cp1251FromUtf8("<пусто>");
  return empty;
}

std::string LobbyCaption(const std::string& mapName) {
  static const std::string title = Cp1251FromUtf8("Настройки игры - ");
  static const std::string none = Cp1251FromUtf8("<соединение отсутствует>");
  return title + (mapName.empty() ? none : mapName);
}

// The result is also 0 for large speeds: 20000 / 40000 is 0.5, which rounds to 0.
int32_t HelloEvery(int32_t speed) {
  if (speed <= 0) return 0;
  return static_cast<int32_t>(std::nearbyint(20000.0 / speed));  // ties to even
}

std::optional<int32_t> BoxNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // One past INT32_MAX is let through so that -2147483648 can be read; stopping here also keeps
    // value from overflowing on long input.
    if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

uint16_t SpeedOfBox(const std::string& text) {
  // Text that is no number gives MinSpeed, but a number is held only to 16 bits: -5 becomes 0 and
  // 70000 becomes 65535.
  return static_cast<uint16_t>(std::clamp<int32_t>(BoxNumber(text).value_or(MinSpeed), 0, 0xFFFF));
}

// Unlike BoxNumber, accepts spaces after the sign and at the end, and pulls numbers into MinSpeed
// to MaxSpeed; "5 0" is still refused.
std::optional<int32_t> EditedSpeed(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == ' ') break;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), MaxSpeed + 1);  // no overflow, however long
  }
  for (; i < text.size(); ++i) {
    if (text[i] != ' ') return std::nullopt;
  }
  return negative ? MinSpeed : static_cast<int32_t>(std::clamp<int64_t>(value, MinSpeed, MaxSpeed));
}

ServerAddress ParseAddress(const std::string& text, uint16_t serverPort) {
  ServerAddress address;
  address.port = serverPort;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) {
    address.host = text;
    return address;
  }
  address.host = text.substr(0, colon);
  const std::optional<int32_t> port = BoxNumber(text.substr(colon + 1, 5));
  // A missing, unreadable or zero port leaves serverPort in place.
  if (port && *port >= 1 && *port <= 65535) address.port = static_cast<uint16_t>(*port);
  return address;
}

}  // namespace quorvex
