// Where the game finds what it reads and puts what it writes.
//
// Run from the folder it was built or unpacked into, the game keeps
// everything next to the program: pic/, map/, sound/, setup.dat, Log/.
// Installed (the program in a bin/ or games/ folder with the game's share
// folder beside it: /usr/games/quorvex and /usr/share/games/quorvex as Debian
// lays games out, or /usr/local/bin/quorvex and /usr/local/share/quorvex), it reads the
// catalogue, pictures, sounds and campaigns from the share folder and writes
// nothing there: setup.dat and the other settings go to the user's config
// folder, Log/ and replays to the user's data folder (both XDG, with a
// "quorvex" folder of the game's own). The layout decides, not a test write:
// root can write into /usr, but an installed game must not. A program
// folder that is not writable sends the writes to the same user folders.
#pragma once

#include <string>

namespace quorvex {

struct GameFolders {
  std::string share;     // pic/, map/, sound/: read only
  std::string settings;  // setup.dat and the other settings files
  std::string data;      // Log/ and replays
  bool installed = false;
};

// What the choice rests on, gathered by FindGameFolders (or written by a test).
struct FolderFacts {
  std::string exeDir;          // the folder of the running program
  std::string installedShare;  // its share folder when the program is installed, else empty
  bool exeDirWritable = true;
  std::string userConfig;  // the XDG config home (empty: none)
  std::string userData;    // the XDG data home (empty: none)
};

// The share folder of an installed program relative to its bin/ or games/
// folder, in the order they are tried.
inline constexpr const char* SharesFromProgramFolder[] = {"../share/games/quorvex", "../share/quorvex"};

// The folders for these facts. Without a user folder of the kind needed the
// writes stay next to the program, where at least the build-folder game can
// keep them.
GameFolders ChooseGameFolders(const FolderFacts& facts);

// The facts of the program in exeDir: installed when exeDir is named "bin"
// or "games" and one of exeDir/SharesFromProgramFolder holds the catalogue
// pic/objects.txt (the first that does is the share folder); the user
// folders from XDG_CONFIG_HOME and XDG_DATA_HOME (by default ~/.config and
// ~/.local/share), each with "/quorvex".
FolderFacts ProbeGameFolders(const std::string& exeDir);

inline GameFolders FindGameFolders(const std::string& exeDir) {
  return ChooseGameFolders(ProbeGameFolders(exeDir));
}

}  // namespace quorvex
