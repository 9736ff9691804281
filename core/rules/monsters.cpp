#include "core/rules/monsters.h"

namespace quorvex {

// Monster planning comes with the monsters; until then monsters, turrets and
// lairs stay idle.
void PlanMonsters(Game&, int32_t) {}

}  // namespace quorvex
