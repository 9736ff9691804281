// The campaign as the editor holds it: plain values (no pool, no chains), so
// that a level or a map can be copied, compared and put back whole by the
// undo commands. Texts stay in the game's Windows-1251 bytes.
//
// Reading goes through the game's own campaign reader, so the editor accepts
// exactly the files the game accepts and refuses the others with the game's
// message and line. Writing produces the file in its usual form: the map
// header, then per level `#`, `N`, `M` and its `O` lines, then the map's `S`
// lines and `$`.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/world/records.h"

namespace quorvex::editor {

struct EdObject {
  int32_t t = 0, s = 0;
  int32_t x = 1, y = 1;
  std::array<int32_t, 6> v{};
  std::string cmd;  // the rest of the `O` line: run when a player walks in

  friend bool operator==(const EdObject&, const EdObject&) = default;
};

struct EdLevel {
  std::string name;
  // Flag bytes (wall, seen, dark, mist, water) by CellIndex(x, y).
  std::array<uint8_t, CellCount> cells{};
  std::vector<EdObject> objects;  // in file order: the order they act in

  friend bool operator==(const EdLevel&, const EdLevel&) = default;
};

struct EdStart {
  int32_t side = 0;  // 0 = any side
  int32_t level = 0;
  int32_t x = 1, y = 1;

  friend bool operator==(const EdStart&, const EdStart&) = default;
};

struct EdMap {
  std::string name;
  std::string description;  // lines joined with CR LF
  std::vector<EdLevel> levels;
  std::vector<EdStart> starts;  // in file order

  int level_count() const { return static_cast<int>(levels.size()); }
  friend bool operator==(const EdMap&, const EdMap&) = default;
};

struct CampaignData {
  std::vector<EdMap> maps;

  friend bool operator==(const CampaignData&, const CampaignData&) = default;
};

// The maps of a campaign file's bytes, read by the game's reader. Throws
// GameError with the game's message (and the line it names). An object
// written as a player figure (group 0), which the game reads as a monster,
// keeps its group here, so that the check can name it.
CampaignData ReadCampaignData(const std::string& bytes);

// Why bytes, read as ReadCampaignData reads them, would not give data back
// (what of it would be lost or changed); empty when they give it back.
QString ReadBackProblem(const CampaignData& data, const std::string& bytes);

// The bytes of a campaign file holding data, lines ended with eol.
std::string WriteCampaignData(const CampaignData& data, const std::string& eol = "\r\n");

// The line end a file uses: LF when its first line ends with a bare LF,
// otherwise CR LF.
std::string LineEndOf(const std::string& bytes);

// A new level: every cell seen floor, surrounded by a wall.
EdLevel NewLevel();
// A new map holding one new level and one start point of side 0 on it.
EdMap NewMap(const std::string& name);

// Flag byte of cell (x, y) (1-based; the caller checks OnGrid).
inline uint8_t& CellOf(EdLevel& level, int x, int y) { return level.cells[(x - 1) * LevelHeight + (y - 1)]; }
inline uint8_t CellOf(const EdLevel& level, int x, int y) { return level.cells[(x - 1) * LevelHeight + (y - 1)]; }

}  // namespace quorvex::editor
