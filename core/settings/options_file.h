// options.ini: the settings that came after setup.dat, in a file of their own
// beside it (setup.dat keeps its 26 lines): the sound's volume and mute, the
// game view's scale and what the controller's buttons do. An INI file:
//   [sound]    volume=0..100  muted=true|false
//   [view]     scale=1..3 (0 or missing: fitted to the window)
//   [gamepad]  CONTROL=ACTION for each control (see pad_bindings.h)
// Values out of range, unreadable or missing keep their defaults.
#pragma once

#include <string>

#include "core/settings/pad_bindings.h"

namespace quorvex {

struct GameOptions {
  int volume = 80;  // percent
  bool muted = false;
  int scale = 0;  // 1..3; 0: fitted to the window
  PadBindings pad;
};

// folder + "/options.ini".
std::string OptionsFilePath(const std::string& folder);

// The options in folder; the defaults where the file is missing or says nothing usable.
GameOptions ReadOptionsFile(const std::string& folder);

// Writes every option to folder/options.ini, making folder when missing.
// False when the file could not be written.
bool WriteOptionsFile(const std::string& folder, const GameOptions& options);

}  // namespace quorvex
