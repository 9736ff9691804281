/*
 * Throws the game's errors; callers convert the detail to Windows-1251 beforehand.
 */
#include "core/world/errors.h"

#include "core/world/text.h"

namespace quorvex {

void Fail(std::string_view utf8Message, const std::string& cp1251Detail) {
  throw GameError(Cp1251FromUtf8(utf8Message) + cp1251Detail);
}

}  // namespace quorvex
