// The two constant tables of the rules: weapon kinds and monster kinds.
// Kinds outside the tables have no row: the lookups return nullptr and the
// rules then ignore the action.
#pragma once

#include <array>
#include <cstdint>

namespace quorvex {

// The weapon kinds, the rows of WeaponTable: the kind `s` of a shot in
// flight, of the ammunition, mine, turret and blast of that weapon, and the
// numbers a player's `w`, weapon keys and wand spells hold. Campaign files
// and scripts write these numbers, so they never change. Where the rules
// treat a kind apart from its row, the comment says how.
enum WeaponKind : int32_t {
  WeaponBullet = 0,  // a kind fired past the table's rows is fired as this one
  WeaponRocket = 1,
  // A spell: it flies to the next cell whatever stands there and bursts;
  // cast onto the caster's own cell it needs no ammunition. It passes over
  // the monsters' line of fire, and a player it kills by his own hand dies
  // whatever his armour and counts no suicide.
  WeaponMagicBolt = 2,
  // Laid as a mine (group 10) when a figure or a monster fires it; the
  // guardians' blasts are of this kind. It never lowers a player's armour.
  WeaponMine = 3,
  // A flame: it bursts on every cell it crosses, and its blast leaves a new
  // flame behind while its damage bonus lasts; another blast does not set it
  // off, and its blast burns whoever walks in.
  WeaponFlame = 4,
  // A beam: it crosses the level within one step, leaving a trail.
  WeaponBeam = 5,
  // Dynamite: thrown, it lies down after its first step and goes off later;
  // its blast demolishes what stands on its own cell.
  WeaponDynamite = 6,
};

struct WeaponRow {
  int32_t reload;     // becomes the shooter's wait
  int32_t mana_cost;  // casting cost as a spell, -1 = cannot be cast
  double radius;      // blast radius in cells
  int32_t damage;
  int32_t explosive;  // 0 or 1
};

// Indexed by WeaponKind.
inline constexpr std::array<WeaponRow, 7> WeaponTable{{
    // reload, mana cost, radius, damage, explosive
    {7, -1, 0.0, 1, 0},     // WeaponBullet
    {15, -1, 1.8, 3, 1},    // WeaponRocket
    {7, 1, 0.0, 2, 0},      // WeaponMagicBolt
    {24, 999, 1.8, 6, 1},   // WeaponMine
    {3, -1, 0.0, 3, 0},     // WeaponFlame
    {24, -1, 0.0, 6, 0},    // WeaponBeam
    {24, -1, 1.8, 6, 1},    // WeaponDynamite
}};

// One monster kind. A monster's own v0..v3 are added to its row's hit
// points, ammunition, move delay and gold (groups.h).
struct MonsterRow {
  int32_t move_delay;  // the monster's wait after each step
  int32_t hit_points;  // it dies when its damage taken exceeds them
  int32_t weapon;      // the kind it fires and whose ammunition it drops; -1 none
  int32_t ammunition;  // shots it carries; negative: it never runs out
  int32_t gold;        // the reward of its killer
  int32_t flags;       // MonsterInWater
};

// The flag of MonsterRow::flags: the kind moves only in water, and its caves
// are flooded.
inline constexpr int32_t MonsterInWater = 1;

// Indexed by a monster's kind `s`.
inline constexpr std::array<MonsterRow, 5> MonsterTable{{
    // move delay, hit points, weapon, ammunition, gold, flags
    {7, 0, -1, 0, 1, 0},
    {23, 2, -1, 0, 1, 0},
    {23, 11, 1, 0, 2, 0},
    {10, 1, 0, 32, 2, 0},
    {10, 2, -1, 0, 1, 1},
}};

// The number of weapon kinds: kinds 0..WeaponKinds - 1 have a row.
inline constexpr int32_t WeaponKinds = static_cast<int32_t>(WeaponTable.size());
static_assert(WeaponKinds == WeaponDynamite + 1, "one row for each named weapon kind");

inline constexpr const WeaponRow* FindWeapon(int64_t kind) {
  return kind >= 0 && kind < static_cast<int64_t>(WeaponTable.size()) ? &WeaponTable[kind]
                                                                       : nullptr;
}

inline constexpr const MonsterRow* FindMonster(int64_t kind) {
  return kind >= 0 && kind < static_cast<int64_t>(MonsterTable.size()) ? &MonsterTable[kind]
                                                                        : nullptr;
}

inline constexpr bool MovesInWater(const MonsterRow& row) {
  return (row.flags & MonsterInWater) != 0;
}

}  // namespace quorvex
