// The state of the campaign language interpreter, held by its Game. The
// entry points that run scripts are in core/script/entry_points.h.
//
// The language runs straight from its text. One reading position (ScriptPos)
// moves through RunText; readers consume characters, statements run as they
// are read, loops and calls move the position back. Values travel through
// four result registers. Nothing is tokenised ahead of the reading, because
// campaigns rely on the in-place behaviour (computed names, a pending
// operator that repeats, a `try` that continues where the error was
// detected). What a reader finds in a stretch of text that only the text
// decides (where a word ends, which statement it names, the operators and
// words of an expression) is remembered by position (Memo) and read back
// the next time the same reader starts there, with every effect of the
// reading kept: the values are still looked up and the position still moves.
//
// Ownership: the Script lives inside its Game. Variables (TArgData) live in
// the script's own store; ScriptLocals and ScriptVars point into it. A
// released variable's slot stays allocated for reuse and its generation is
// bumped, so a statement that still holds it (a loop counter freed by its own
// body, say) sees that it is gone instead of touching freed memory.
// Functions and globals belong to the loaded campaign (ClearScript releases
// them); locals live until the end of the run that declared them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/world/records.h"

namespace quorvex {

struct Game;
namespace script {
class ScriptStack;
struct Memo;

// Holds what the interpreter remembers to spare itself work (Memo, in
// core/script/memo.h): what the readers learnt of the text, and which
// variable the string register still equals. It is not part of the language:
// a copy starts empty and learns again.
class MemoSlot {
 public:
  MemoSlot();
  ~MemoSlot();
  MemoSlot(const MemoSlot&);
  MemoSlot& operator=(const MemoSlot&);
  Memo& operator*() const { return *memo_; }
  Memo* operator->() const { return memo_.get(); }

 private:
  std::unique_ptr<Memo> memo_;
};
}  // namespace script

// Value kinds and statement results.
inline constexpr int kind_int = 0;
inline constexpr int kind_str = 1;
inline constexpr int kind_real = 2;
inline constexpr int kind_obj = 3;
inline constexpr int kind_player = 4;
inline constexpr int kind_none = -1;
inline constexpr int res_break = -2;
inline constexpr int res_continue = -3;

// A reference held by the script: an object handle or a player (slot plus the
// player's serial). Either can outlive what it names; every member access
// checks that it still designates a live record of the right class.
struct ScriptRef {
  int32_t kind = 0;  // 0 null, kind_obj or kind_player
  ObjRef obj;
  int32_t slot = 0;
  uint32_t serial = 0;

  bool IsNull() const { return kind == 0; }
  friend bool operator==(const ScriptRef&, const ScriptRef&) = default;
};

// One variable. For kinds 3 and 4, ival holds the kind of the member read
// last and sval the member path of the current access.
struct TArgData {
  int32_t vtype = 0;
  std::string name;
  int64_t ival = 0;
  std::string sval;
  long double rval = 0;
  ScriptRef ref;

  uint32_t generation = 0;  // bumped when the variable is released
};

struct TScriptFunction {
  std::string name;
  int32_t entry = 0;            // first character of the body, 1-based
  std::vector<int32_t> params;  // kind of v0, v1, ...
};

// The interpreter's data (core/game/game_fields.h lists every member with
// how a copy of a game treats it); Script adds its construction.
struct ScriptData {
  std::string ScriptText;  // the campaign script, lines with CR LF
  std::string RunText;     // ScriptText, or ScriptText + "@" + a command
  int32_t ScriptPos = 0;   // 1-based index of the last character consumed

  int64_t IntResult = 0;
  std::string StrResult;
  long double RealResult = 0;
  ScriptRef RefResult;

  std::vector<TArgData*> ScriptLocals;  // newest last
  std::vector<TArgData*> ScriptVars;    // globals
  std::vector<TScriptFunction> ScriptFunctions;

  // The three built-in globals. They exist for the whole life of the Script:
  // a `global` of the same name changes them in place.
  TArgData* OwnerVar = nullptr;
  TArgData* TargetVar = nullptr;
  TArgData* CanWalkVar = nullptr;

  TArgData* LastVar = nullptr;  // found by the last identifier resolution
  std::string LastName;         // read last by ReadName (as a header, or naming no variable)
  // Keyword of the running statement: a view of RunText, of a `call`'s string,
  // of commandKept, where a statement that an error ended leaves it, or of
  // commandBefore, where a run finds what the last one left.
  std::string_view CurrentCommand;
  std::string commandKept;
  std::string commandBefore;
  std::string ErrorMessage;     // caught last by try / trynot
  bool ScratchFlag = false;

  // Machinery, not part of the language.
  std::deque<TArgData> store;          // every variable; slots are reused
  std::vector<TArgData*> freeSlots;
  // Arguments of the function calls being read, nested calls above their
  // callers' (one list for all saves allocating one a call).
  std::vector<TArgData*> pendingArgs;
  int32_t depth = 0;       // nesting of statements and expressions
  bool running = false;    // a run is in progress (the interpreter is not re-entrant)
  // Statements one run may execute (the start section, a command or event,
  // the function headers at load); the next one stops the run with a script
  // error. The constructor sets the game's own limit; a harness may lower it.
  int32_t stepBudget = 0;
  int32_t stepsLeft = 0;   // of the run in progress; below 0 once it ran out
  size_t maxStringLength = size_t{1} << 24;  // longest string a script may build
  std::unique_ptr<script::ScriptStack> stack;  // what runs run on; reserved at the first run
  script::MemoSlot memo;  // what the interpreter remembers of RunText and the registers
};

struct Script : ScriptData {
  Script();
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
};

}  // namespace quorvex
