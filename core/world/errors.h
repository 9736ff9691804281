// Failures leave through one mechanism: an exception carrying the game's
// Russian message in Windows-1251. The windows show it in a message box, the
// simulator prints it in UTF-8 and exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvex {

class GameError : public std::runtime_error {
 public:
  // message: Windows-1251 text.
  explicit GameError(const std::string& message) : std::runtime_error(message) {}
};

// Throws a GameError whose message is a UTF-8 template turned into
// Windows-1251 followed by a Windows-1251 detail.
[[noreturn]] void Fail(std::string_view utf8Message, const std::string& cp1251Detail = {});

}  // namespace quorvex
