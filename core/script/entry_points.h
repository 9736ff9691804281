// The entry points of the campaign language interpreter: what the rest of the
// game calls to prepare, run and ask about scripts. The interpreter's state
// (Script) is held by the Game, in core/game/script_state.h.
#pragma once

#include <cstdint>
#include <string>

namespace quorvex {

struct Game;
struct TMazeObject;

// Releases the campaign's globals and functions, empties ScriptText and
// RunText and leaves the built-ins owner, target (null) and can_walk (0).
void ClearScript(Game& g);

// Builds ScriptFunctions from ScriptText and resets the three built-in
// globals. Throws GameError ("(%d) Достигнут конец скрипта" for a header
// without ";").
//
// Each run below, and the headers read here, may execute
// Script::stepBudget statements; the next one stops it with the script error
// "(%d) Скрипт остановлен: выполнено %d операторов без завершения", which
// leaves the run as any other error does.
void PrepareScript(Game& g);

// Runs an event text with owner and target bound (either may be null). An
// error that leaves the run is reported (a message box with one player slot,
// the message log otherwise) and the call returns normally. Does nothing for
// an empty text or while another run is in progress.
void RunCommand(Game& g, TMazeObject* owner, TMazeObject* target, const std::string& text);

// Runs the start section (the text before the first "@"). Errors propagate
// as GameError. Does nothing while another run is in progress.
void RunStartSection(Game& g);

// True while a run is in progress, a script's dialog included: the game step
// must not start while it is.
bool ScriptRunning(const Game& g);

// The movement permission the object pass hands to commands and reads back.
void SetCanWalk(Game& g, int64_t value);
int64_t CanWalk(const Game& g);

}  // namespace quorvex
