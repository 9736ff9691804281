// Reading a whole script without running it: every function and the start
// section, and the command texts objects carry, are read statement by
// statement as the interpreter would read them, and what would fail the
// moment a run reached it is reported: a statement word that is neither a
// keyword nor a function of the script (`gotkye;` with no `@gotkye`), a name
// no script declares and the language does not know, a "," where a statement
// should end, a "}" or "]" that closes nothing, a bracket left open, a
// function header without its ";". Nothing runs, so a script that would never
// end is read as quickly as any other.
//
// Names are declared at run time (`global` and `local` name them with a
// string); when every such string is a quoted literal the checker knows them
// all, and a name in none of them is reported. A script that builds a name
// from an expression could declare anything: then names are not checked.
// Locals are seen by every function a run calls, so a name counts as declared
// wherever the script or a command declares it.
#pragma once

#include <string>
#include <vector>

namespace quorvex {

struct ScriptProblem {
  int command = -1;      // -1: in the script; else the index of the command text
  std::string function;  // the function it lies in; empty: the start section (or a command)
  int position = 0;      // 1-based byte offset in the script or in the command text
  std::string message;   // Windows-1251, as the interpreter words the same error
};

// The problems of script (Windows-1251) and of the command texts run with
// it, in text order: the script's first, then each command's.
std::vector<ScriptProblem> CheckWholeScript(const std::string& script, const std::vector<std::string>& commands);

}  // namespace quorvex
