// The simulator's recordings commands:
//   quorvex-sim --replay FILE [--until TICK] [--state] [--log] [--hash]
//               [--game-dir DIR] [CAMPAIGN]
//   quorvex-sim --compare A.qvr B.qvr [--game-dir DIR] [CAMPAIGN]
// Ticks count the world steps of a recording from 1, across its restarts.
#pragma once

namespace quorvex::sim {

// Exit status of the recordings commands (1 and 2 as for a run).
inline constexpr int ExitDesync = 4;
inline constexpr int ExitDamaged = 5;

// True when the command line asks for --replay or --compare.
bool WantsReplayCommand(int argc, char** argv);

// Runs the command; returns the exit status: 0 every hash matched (the
// recordings agree), ExitDesync at the first mismatch (after the line
// "desync at tick T"), ExitDamaged when --replay's recording is damaged and
// every hash before the damage matched (after the line "damaged at block B
// (offset O) after tick T"), 1 a file or campaign failed (message on
// stderr), 2 usage. --compare compares what both recordings hold before any
// damage.
int RunReplayCommand(int argc, char** argv);

// The usage of the recordings commands.
const char* ReplayUsage();

}  // namespace quorvex::sim
