// Computer players: a slot played by the machine that hosts the game. A
// computer player acts only through the input words a person would send; the
// host decides its word from the world after each step and puts it into the
// next tick message like anyone's, so every machine steps alike and the
// clients see a remote player.
//
// The decision reads the world and changes nothing: no field, no draw from
// the world's random generator (the player keeps a generator of its own). It
// knows only what a person of its side could: the cells its side has had in
// sight on the level and the objects on them as the view would show them (no
// far objects in dark cells or mist, no invisible figures of others, no
// hidden mines).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/world/records.h"

namespace quorvex {

struct Game;

// How well a computer player plays. The skills differ in reaction time (the
// steps a target must stand in the line of fire before it shoots) and in aim
// (how often a shot goes the wrong way); every skill sees the same.
enum class ComputerSkill : uint8_t { Novice, Fighter, Master };

// The skill's name as players read it (UTF-8): "Новичок", "Боец", "Мастер".
const char* ComputerSkillName(ComputerSkill skill);
// The skill named by text: "novice", "fighter", "master", the numbers 1..3
// or the Russian name (UTF-8); nothing for any other text.
std::optional<ComputerSkill> ParseComputerSkill(const std::string& text);

// One computer player: its slot, its skill and its memory between steps. The
// host holds one per computer slot for the life of the game; a new game
// (or a restart) may keep it, the memory follows the figure to new levels.
struct ComputerPlayer {
  int32_t slot = 0;
  ComputerSkill skill = ComputerSkill::Fighter;

  // The level its memory is about (map, level index); -1: none yet.
  int32_t map = -1;
  int32_t level = -1;
  // Cells of that level its side has had in sight (1), column-major.
  std::array<uint8_t, CellCount> known{};
  // Cells it tried to walk into and was refused (a script said no, a box
  // would not move): avoided until that tick count.
  std::array<int32_t, CellCount> avoidUntil{};
  // Where it stood and which way it walked when it last moved; a step that
  // left it where it was marks the cell it aimed at.
  int32_t lastX = 0, lastY = 0, lastDir = -1;
  // Steps an enemy has stood in its line of fire without a break.
  int32_t inLine = 0;
  // The way it planned: steps still to take, the last one first, each from
  // its cell (column-major index) in its direction; followed for a few
  // steps before it plans again.
  struct Step {
    int16_t from;
    int8_t dir;
  };
  std::vector<Step> route;
  int32_t routeLeft = 0;
  // A cell it explores towards when nothing else calls (0: none).
  int32_t roamX = 0, roamY = 0;
  // Its own random generator's state (never the world's generator).
  uint32_t random = 1;
  // The way finder's queue, kept between decisions so that it does not
  // allocate at every one; holds nothing between them.
  std::array<std::vector<int16_t>, 32> queue;
};

// A computer player for a slot, its generator seeded from the slot.
ComputerPlayer MakeComputerPlayer(int32_t slot, ComputerSkill skill);

// The input word the computer player sends for the next tick, decided from
// the world after the last step and from what a player of its side could
// know. NoInput while the slot has no figure or its figure is dead. Updates
// only the player's memory.
uint16_t DecideInput(const Game& game, ComputerPlayer& player);

}  // namespace quorvex
