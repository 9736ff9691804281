#include "core/rules/cave.h"

namespace quorvex {

// The maze generator comes with the monsters; until then a cave level stays
// as its caller appended it: empty, black, without a way back.
void BuildCaveLevel(Game&, int32_t, int32_t, int32_t, TMazeObject&, int, int) {}

}  // namespace quorvex
