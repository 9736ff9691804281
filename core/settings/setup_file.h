// setup.dat: the player's settings kept between runs, next to the program
// (in the user's config folder when the game is installed).
// 26 lines in Windows-1251, each ended by CR LF:
//   1       game speed: the game timer's interval in ms
//   2..6    DirectionKeys 1..5        7..11  SpellKeys 1..5
//   12..21  WeaponKeys 1..10          (16-bit shortcut values, decimal)
//   22      player name               23     lobby password, sealed
//   24      host address [":" port]   25/26  1 = friendly fire / roster locked
// The file is read once at start-up and written whenever the settings window
// closes; nothing here touches a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/key_bindings.h"
#include "core/settings/password_protection.h"
#include "core/world/errors.h"

namespace quorvex {

inline constexpr int32_t DefaultGameInterval = 70;

// What the lobby window shows and setup.dat keeps of it. Texts are
// Windows-1251; the password is plain text here and sealed only in the file.
struct LobbyFields {
  std::string name = "PlayerName";
  std::string password;
  std::string address;        // as typed: address, optionally ":" and a port
  bool friendlyFire = false;  // "Огонь по своим", LobbyState.flags bit 1
  bool rosterLocked = false;  // "Запретить изменения", LobbyState.flags bit 2
};

// Everything setup.dat holds; the defaults are what a run without the file
// starts with.
struct SetupFile {
  int32_t interval = DefaultGameInterval;  // game speed, ms per tick
  KeyBindings keys;
  LobbyFields lobby;
};

// A read: the values, and the error that stopped it, if any. After an error
// the lines before it are in force and the rest keep their defaults.
struct SetupReadResult {
  SetupFile setup;
  std::optional<GameError> error;
};

// gameDir + "/setup.dat".
std::string SetupFilePath(const std::string& gameDir);

// The values of setup.dat's bytes. Number lines (1..21, 25, 26) hold a
// decimal integer after optional blanks; whatever follows it on the line
// after a blank is ignored. A number line without one stops the read with a
// GameError naming the line. A file that ends early stops the read without
// an error. Keys keep the low 16 bits of their number; an interval below
// 1 ms is not taken (the timer could not run on it). The password line is
// opened with `key` (see OpenPasswordLine).
SetupReadResult ParseSetupFile(std::string_view bytes, const std::optional<PasswordKey>& key);

// Reads gameDir/setup.dat with the key in keyPath (which need not exist).
// A missing or unreadable file gives the defaults and no error.
SetupReadResult ReadSetupFile(const std::string& gameDir, const std::string& keyPath);

// The 26 lines of the file, with passwordLine (already sealed, or empty) as
// line 23. A name or address is cut at a line break so that the file keeps
// its 26 lines.
std::string SetupFileText(const SetupFile& setup, std::string_view passwordLine);

// Writes gameDir/setup.dat anew (through a temporary file, so a failed write
// leaves the old file whole). A non-empty password is sealed with the key in
// keyPath, which is made when missing; when no key can be had, the password
// line stays empty rather than holding the password in the clear. False when
// the file could not be written; nothing is reported.
bool WriteSetupFile(const std::string& gameDir, const SetupFile& setup, const std::string& keyPath);

// Command-line parameter 5: when it is a decimal integer of 1 or more it
// becomes the interval; anything else leaves the interval as it is.
void ApplySpeedParameter(SetupFile& setup, std::string_view parameter);

}  // namespace quorvex
