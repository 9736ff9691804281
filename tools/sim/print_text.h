// How the simulator prints the game's texts.
#pragma once

#include <string>

namespace quorvex::sim {

// Prints a Windows-1251 text to stdout in UTF-8, whole, characters of code 0
// included (a script may put them into a message); CR LF becomes LF.
void PrintUtf8(const std::string& cp1251);

}  // namespace quorvex::sim
