// Inside the interpreter: the reading position, the readers, the statement
// executor and the shared operations on variables. Every function takes the
// Game first; the interpreter's state is g.script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/game/game.h"
#include "core/game/script_state.h"

namespace quorvex::script {

// ---- Limits -------------------------------------------------------------

// Nesting of statements and expressions (bracket calls, parentheses, blocks,
// function calls). A recursive function takes 2 levels a call when it calls
// itself as a statement and 4 when it returns its value through brackets, so
// a recursive fill over all 897 cells of a level fits many times over.
inline constexpr int32_t MaxDepth = 20000;

// Scripts run on a stack of their own (ScriptStack) of MaxDepth times
// StackPerLevel plus StackReserve bytes. One level takes at most about
// 0.8 KB in an optimised build and 2.1 KB in a debug build with
// AddressSanitizer; the reserve is what the deepest level may still call
// (built-ins, the message log, a dialog of the window): as much as a
// program's main thread usually has in all.
inline constexpr size_t StackPerLevel = 4096;
inline constexpr size_t StackReserve = size_t{8} << 20;

// Statements one run may execute (Script::stepBudget) before it is stopped
// with TooManyStatements, so that a script that never ends cannot hang the
// game: every machine counts the same statements and stops at the same one.
// What counts is every statement read, the empty one that ends a block or a
// run included. The shipped campaigns' busiest run reads 21, and a recursive
// fill over all the cells of a level about a hundred thousand; a loop of a
// million passes still fits, and a runaway run ends within a fraction of a
// second.
inline constexpr int32_t MaxStatements = 2'000'000;

// What a statement that fails inside a `try` costs of those: an error is far
// dearer than a statement (it unwinds what it leaves), and a script that
// fails and tries again for ever must stop about as soon as one that loops.
inline constexpr int32_t CaughtErrorCost = 256;

// ---- Errors -------------------------------------------------------------

enum class Msg {
  EndOfScript,
  Unrecognised,
  BadArgument,  // error A of the readers
  BadInt,
  BadReal,
  BadString,
  BadRef,
  CommaInsteadOfEnd,
  BadCounter,
  NoCounter,
  BadCommand,
  ExtraClose,
  UnclosedBrackets,
  TooDeep,
  DivisionByZero,
  InvalidReal,
  RealOverflow,
  IntRange,
  StringTooLong,
  NoArgument,    // "%s: Аргумент не получен"
  WrongType,     // "%s: Аргумент недопустимого типа"
  Unsupported,   // "%s: Аргумент неподдерживаемого типа"
  CharIndex,     // "%s: Недопустимый номер символа"
  ObjLevel,
  ObjMember,
  ObjMemberWrite,
  PlayerMember,
  PlayerMemberWrite,
  TooManyObjects,
  TooManyStatements,  // "(%d) ... %d": the position and the limit
};

// Throws a GameError with the message filled in: the first %d is ScriptPos,
// a second %d is number, %s is detail (bytes kept as they are).
[[noreturn]] void Raise(Game& g, Msg msg, std::string_view detail = {}, int64_t number = 0);

// ---- Reading position ---------------------------------------------------

inline int32_t TextLength(const Script& s) { return static_cast<int32_t>(s.RunText.size()); }

// The character at a 1-based position; 0 outside the text.
inline char At(const Script& s, int32_t pos) {
  return (pos >= 1 && pos <= TextLength(s)) ? s.RunText[static_cast<size_t>(pos) - 1] : '\0';
}
inline char Current(const Script& s) { return At(s, s.ScriptPos); }
inline bool PastEnd(const Script& s) { return s.ScriptPos > TextLength(s); }

[[noreturn]] void RaiseEndOfScript(Game& g);

// Moves one character on and returns it; fails at the end of the text.
inline char Advance(Game& g) {
  Script& s = g.script;
  if (s.ScriptPos >= TextLength(s)) RaiseEndOfScript(g);
  if (s.ScriptPos < 0) s.ScriptPos = 0;
  return s.RunText[static_cast<size_t>(s.ScriptPos++)];
}

// Blanks: 0, 8, 10, 13 and 32. TAB (9) is an ordinary character.
inline bool IsBlank(char c) { return c == 0 || c == 8 || c == 10 || c == 13 || c == 32; }

// From a "/" to the CR of its line (or past the end of the text).
void SkipComment(Game& g);

// Compares two words by their length first and then character by character:
// words and names are a few characters long, and this saves calling memcmp
// for each of the many a lookup compares.
inline bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A word the readers collect one character at a time. While its characters
// stand side by side in RunText it is only a view of them, which saves
// building a string for every name and keyword read; it gets a string of its
// own once they do not (a blank inside a word of an expression, a name built
// from a string or a bracket call). RunText does not change during a run.
class WordBuffer {
 public:
  // Adds c, the character at 0-based index `at` of text.
  void Add(const std::string& text, size_t at, char c) {
    if (!owned_) {
      if (size_ == 0 && at < text.size() && text[at] == c) {
        text_ = text.data();
        begin_ = at;
        size_ = 1;
        return;
      }
      if (size_ > 0 && at == begin_ + size_ && at < text.size() && text[at] == c) {
        ++size_;
        return;
      }
      Own();
    }
    own_ += c;
  }
  // Adds text that does not come from the reading position.
  void Append(std::string_view more) {
    Own();
    own_ += more;
  }
  // Copies the word out of the text before reading on runs statements: a
  // statement may open a dialog, and whatever the window does meanwhile must
  // not leave the word pointing into a text that has gone.
  void Own() {
    if (owned_) return;
    if (size_ > 0) own_.assign(text_ + begin_, size_);
    owned_ = true;
  }
  bool Empty() const { return owned_ ? own_.empty() : size_ == 0; }
  // True while the word is a stretch of the text, which then starts at Begin().
  bool InText() const { return !owned_; }
  size_t Begin() const { return begin_; }
  size_t Size() const { return owned_ ? own_.size() : size_; }
  std::string_view View() const {
    return owned_ ? std::string_view(own_) : std::string_view(text_ + begin_, size_);
  }
  void Clear() {
    owned_ = false;
    size_ = 0;
    own_.clear();
  }

 private:
  const char* text_ = nullptr;
  size_t begin_ = 0;
  size_t size_ = 0;
  bool owned_ = false;
  std::string own_;
};

// Counts one level of nesting for as long as it lives.
class DepthGuard {
 public:
  explicit DepthGuard(Game& g) : s_(g.script) {
    if (s_.depth >= MaxDepth) Raise(g, Msg::TooDeep);
    ++s_.depth;
  }
  ~DepthGuard() { --s_.depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  Script& s_;
};

// ---- Variables ----------------------------------------------------------

// A variable held across further reading: it may be released meanwhile.
struct VarPin {
  TArgData* var = nullptr;
  uint32_t generation = 0;

  VarPin() = default;
  explicit VarPin(TArgData* v) : var(v), generation(v != nullptr ? v->generation : 0) {}
  bool Alive() const { return var != nullptr && var->generation == generation; }
  TArgData* Get() const { return Alive() ? var : nullptr; }
};

// A fresh variable (every field zero) that belongs to no list yet.
TArgData* NewVar(Script& s);
// Returns a variable to the store; it must be in no list any more.
void ReleaseVar(Script& s, TArgData* v);
// Releases the newest locals until `count` remain.
void ReleaseLocalsTo(Script& s, size_t count);

// Releases every local beyond the length it had when built.
class LocalsMark {
 public:
  explicit LocalsMark(Script& s) : s_(s), mark_(s.ScriptLocals.size()) {}
  ~LocalsMark() { ReleaseLocalsTo(s_, mark_); }
  LocalsMark(const LocalsMark&) = delete;
  LocalsMark& operator=(const LocalsMark&) = delete;

 private:
  Script& s_;
  size_t mark_;
};

// ---- The string register ----------------------------------------------
// Reading a string variable leaves StrResult standing for the variable
// instead of copying its string there; the copy is made only when the
// variable's string is about to change or go while StrResult still stands
// for it, and when a run ends. Whatever writes StrResult writes it through
// SetStrResult, whatever reads it reads StrResultView, and whatever changes
// a variable's string or kind in place calls BeforeStringChange first.

void SetStrResult(Script& s, std::string value);
void StrResultFromVar(Script& s, TArgData* v);
// Valid until the register or the variable it stands for changes.
std::string_view StrResultView(const Script& s);
void BeforeStringChange(Script& s, const TArgData* v);
// Gives StrResult its own copy of what it stands for.
void SettleStrResult(Script& s);

struct NameCache;
// A global was declared, replaced, released or renamed.
void GlobalsChanged(Script& s);
// Looks a name up; `cache` (may be null) remembers, for a name read from a
// remembered place, what the last lookup found.
int ResolveIdentifier(Game& g, std::string_view text, NameCache* cache = nullptr);
int LoadValue(Game& g, TArgData* v);
int AssignVar(Game& g, TArgData* v);
void SwapVars(Script& s, TArgData* a, TArgData* b);

// ---- Conversions --------------------------------------------------------

// Optional sign and decimal digits, or "$" and hexadecimal digits; else 0.
int64_t TextToInt(std::string_view text);
// A decimal number with "." as the separator and an optional exponent; else 0.
long double TextToReal(std::string_view text);
std::string IntToText(int64_t value);
void AppendInt(std::string& out, int64_t value);

// Fails on an infinite or undefined real.
long double CheckReal(Game& g, long double value);
// Ties to even, whatever the FPU's rounding mode.
long double RoundHalfEven(long double x);
// A real as a 64-bit integer; fails outside the range.
int64_t RealToInt(Game& g, long double x);
// Fails when a string grows beyond Script::maxStringLength.
void CheckLength(Game& g, size_t length);

long double Pi();

// ---- References ---------------------------------------------------------

ScriptRef RefToObject(ObjRef obj);
// A player reference by the player's slot in Players (null when p is none of them).
ScriptRef RefToPlayer(Game& g, const TPlayer* p);
TMazeObject* LiveObject(Game& g, const ScriptRef& r);
TPlayer* LivePlayer(Game& g, const ScriptRef& r);
// The player of an object, if it is one of the game's players.
TPlayer* PlayerOfObject(Game& g, const TMazeObject& o);

// ---- Readers ------------------------------------------------------------

int ReadName(Game& g, bool nameOnly);
int64_t ReadIntExpr(Game& g);
long double ReadRealExpr(Game& g);
std::string ReadString(Game& g);
ScriptRef ReadRef(Game& g, int expectedKind);
// Moves over a value's text up to "," ";" "]" or "}" at bracket depth 0
// without evaluating it; ScriptPos ends on that character.
void SkipValueText(Game& g);

// ---- Statements ---------------------------------------------------------

int ExecStatement(Game& g, bool& flag);
// Called as a run begins, before its first statement: gives the run its
// statements (stepBudget) and keeps the word the last run left (see
// CommandScope).
void StartRun(Script& s);
void RunFromPos(Game& g);
void SkipStatement(Game& g, bool stopAtClose);

// ---- The language's words --------------------------------------------------

// What a word that begins a statement does: reads its arguments from
// ScriptPos on and returns the kind of its result (the value in the register
// of that kind), or res_break / res_continue. flag is the statement's own:
// the conditions and try set it, else reads it.
using WordHandler = int (*)(Game& g, bool& flag);

// What follows a word, for whatever reads scripts without running them
// (the editor's check).
enum class Form : uint8_t {
  Call,       // call: a string that becomes the statement's word
  Bare,       // break, continue: nothing
  Block,      // {: statements up to its "}"
  Guard,      // if, ifnot, ifmore, ifless, while, whilenot: a condition, then a statement
  Prefix,     // try, trynot, else: a statement
  Loop,       // loop, loop_up, loop_down: counter, first, last, then a statement
  Declare,    // local, global: kind, name and value of a new variable
  Assign,     // mov: a variable and its value
  Arguments,  // every other word: its arguments
};

struct Word {
  std::string_view name;
  WordHandler run;  // null only for "call", which Dispatch handles
  Form form = Form::Arguments;
};

// The statements that steer execution or declare something (statements.cpp).
std::span<const Word> StatementWords();
// The built-ins: they compute values, change variables and reach into the
// world (builtins.cpp). A new built-in is one row there and its handler.
std::span<const Word> BuiltinWords();
// The row of a word of either table; null for every other word (a script
// function's name, or no name at all).
const Word* FindKeyword(std::string_view word);

// The names a script reads whose values the interpreter gives (values.cpp),
// looked up after the variables: the constants first, then the names whose
// values are computed as they are read. The variables the game binds for
// every event (owner, target, can_walk) are not among them.
struct NamedConstant {
  std::string_view name;
  int64_t value;
};
struct ComputedName {
  std::string_view name;
  int (*read)(Game& g);  // leaves the value in its register, returns its kind
};
std::span<const NamedConstant> ScriptConstants();
std::span<const ComputedName> ComputedNames();

// The globals the game binds for every event (entry_points.cpp).
inline constexpr std::string_view OwnerName = "owner";
inline constexpr std::string_view TargetName = "target";
inline constexpr std::string_view CanWalkName = "can_walk";

// ---- Members ------------------------------------------------------------

int ReadObjectMember(Game& g, TArgData& v);
int ReadPlayerMember(Game& g, TArgData& v);
void WriteObjectMember(Game& g, TArgData& v);
void WritePlayerMember(Game& g, TArgData& v);

}  // namespace quorvex::script
