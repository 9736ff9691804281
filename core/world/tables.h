// The two constant tables of the rules: weapon kinds and monster kinds.
// Kinds outside the tables have no row: the lookups return nullptr and the
// rules then ignore the action.
#pragma once

#include <array>
#include <cstdint>

namespace quorvex {

struct WeaponRow {
  int32_t reload;     // becomes the shooter's wait
  int32_t mana_cost;  // casting cost as a spell, -1 = cannot be cast
  double radius;      // blast radius in cells
  int32_t damage;
  int32_t explosive;  // 0 or 1
};

inline constexpr std::array<WeaponRow, 7> WeaponTable{{
    {7, -1, 0.0, 1, 0},
    {15, -1, 1.8, 3, 1},
    {7, 1, 0.0, 2, 0},
    {24, 999, 1.8, 6, 1},
    {3, -1, 0.0, 3, 0},
    {24, -1, 0.0, 6, 0},
    {24, -1, 1.8, 6, 1},
}};

// c0 is the move delay; c1..c5 are read by the damage and monster rules,
// c5 as a flag set.
struct MonsterRow {
  int32_t c0, c1, c2, c3, c4, c5;
};

inline constexpr std::array<MonsterRow, 5> MonsterTable{{
    {7, 0, -1, 0, 1, 0},
    {23, 2, -1, 0, 1, 0},
    {23, 11, 1, 0, 2, 0},
    {10, 1, 0, 32, 2, 0},
    {10, 2, -1, 0, 1, 1},
}};

inline constexpr const WeaponRow* FindWeapon(int64_t kind) {
  return kind >= 0 && kind < static_cast<int64_t>(WeaponTable.size()) ? &WeaponTable[kind]
                                                                       : nullptr;
}

inline constexpr const MonsterRow* FindMonster(int64_t kind) {
  return kind >= 0 && kind < static_cast<int64_t>(MonsterTable.size()) ? &MonsterTable[kind]
                                                                        : nullptr;
}

}  // namespace quorvex
