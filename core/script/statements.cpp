// The statement executor, the run loop and the skipper, with the statements
// that steer execution or declare something: blocks, call, break, continue,
// msg, local, global, loop, loop_up, loop_down, while, whilenot, try,
// trynot, if, ifnot, ifmore, ifless, else, and calls of script functions.
// The built-ins (swap ... v) live in builtins.cpp.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <vector>
#include <utility>

#include "core/game/message_log.h"
#include "core/script/interpreter.h"
#include "core/script/memo.h"
#include "core/game/sound_listener.h"
#include "core/world/errors.h"

namespace quorvex::script {

namespace {

// Keyword separators: the blanks, ";" and "]".
bool IsKeywordSeparator(char c) { return IsBlank(c) || c == ';' || c == ']'; }

// What ends a statement's word once it has begun: a separator, "@" or ",".
constexpr std::array<bool, 256> WordStops = [] {
  std::array<bool, 256> stops{};
  for (char c : {'\0', '\x08', '\x0A', '\x0D', ' ', ';', ']', '@', ','}) {
    stops[static_cast<unsigned char>(c)] = true;
  }
  return stops;
}();
bool IsWordStop(char c) { return WordStops[static_cast<unsigned char>(c)]; }

// Out of the statement path, which keeps it short.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseTooManyStatements(Game& g) {
  Raise(g, Msg::TooManyStatements, {}, g.script.stepBudget);
}

// ---- Blocks -------------------------------------------------------------------

// "{" ... "}": the result of the last statement, or res_break / res_continue
// when one of its statements gave that. Blocks open no scope for locals.
int ExecBlock(Game& g) {
  Script& s = g.script;
  bool own = true;
  int result = kind_none;
  int last = kind_none;
  while (Current(s) != '}') {
    result = last;
    if (last == res_break || last == res_continue) {
      SkipStatement(g, true);
      break;
    }
    last = ExecStatement(g, own);
    if (PastEnd(s)) return result;
  }
  if (PastEnd(s)) return result;
  ++s.ScriptPos;
  return result;
}

// ---- msg, local, global ---------------------------------------------------------

int ExecMsg(Game& g) {
  Script& s = g.script;
  std::string text = ReadString(g);
  const TPlayer* to = nullptr;
  if (const TMazeObject* owner = LiveObject(g, s.OwnerVar->ref)) to = PlayerOfObject(g, *owner);
  LogMessage(g, to, text);
  if (g.listener != nullptr && (to == nullptr || to == g.LocalPlayer)) g.listener->ScriptMessage();
  SetStrResult(s, std::move(text));
  return kind_str;
}

int ExecLocal(Game& g) {
  Script& s = g.script;
  TArgData* v = NewVar(s);
  s.ScriptLocals.push_back(v);
  const VarPin pin(v);
  const auto kind = static_cast<int32_t>(ReadIntExpr(g));
  if (pin.Alive()) v->vtype = kind;
  std::string name = ReadString(g);
  if (pin.Alive()) v->name = std::move(name);
  AssignVar(g, pin.Get());
  return kind_none;
}

// The new variable is built outside every list while its value is read; then
// it takes the place of a global of the same name, whose entry is released
// (a statement still holding the old one sees it gone), or joins the list.
// owner, target and can_walk are changed in place instead, so the host's
// references to them stay valid.
int ExecGlobal(Game& g) {
  Script& s = g.script;
  struct Holder {
    Script& s;
    TArgData* v;
    ~Holder() {
      if (v != nullptr) ReleaseVar(s, v);
    }
  } fresh{s, NewVar(s)};
  TArgData* v = fresh.v;
  v->vtype = static_cast<int32_t>(ReadIntExpr(g));
  v->name = ReadString(g);
  AssignVar(g, v);
  for (TArgData*& existing : s.ScriptVars) {
    if (existing->name != v->name) continue;
    if (existing == s.OwnerVar || existing == s.TargetVar || existing == s.CanWalkVar) {
      BeforeStringChange(s, existing);
      BeforeStringChange(s, v);
      existing->vtype = v->vtype;
      existing->ival = v->ival;
      existing->sval = std::move(v->sval);
      existing->rval = v->rval;
      existing->ref = v->ref;
      return kind_none;
    }
    TArgData* old = existing;
    existing = v;
    GlobalsChanged(s);
    fresh.v = nullptr;
    ReleaseVar(s, old);
    return kind_none;
  }
  s.ScriptVars.push_back(v);
  GlobalsChanged(s);
  fresh.v = nullptr;
  return kind_none;
}

// ---- Loops ----------------------------------------------------------------------

// loop, loop_up, loop_down counter, from, to, body. The bounds are inclusive
// and read once; the counter is the variable itself, and the loop ends only
// when it equals `to` after a pass. Plain loop counts up when from <= to.
enum class LoopWay { Up, Down, EitherWay };

int ExecLoop(Game& g, std::string_view keyword, LoopWay way) {
  Script& s = g.script;
  const int kind = ReadName(g, false);
  if (kind != kind_int) Raise(g, Msg::BadCounter, keyword);
  TArgData* var = s.LastVar;
  if (var == nullptr) Raise(g, Msg::NoCounter, s.LastName);
  // «loop owner.x, ...» reads an int member of an obj variable: not a counter.
  if (var->vtype != kind_int) Raise(g, Msg::BadCounter, keyword);
  const VarPin counter(var);
  const int64_t from = ReadIntExpr(g);
  const int64_t to = ReadIntExpr(g);
  const bool up = way == LoopWay::Up || (way == LoopWay::EitherWay && from <= to);
  const int32_t start = s.ScriptPos;
  if (counter.Alive()) var->ival = from;
  int result = kind_none;
  if (counter.Alive() && (up ? to >= from : to <= from)) {
    for (;;) {
      s.ScriptPos = start;
      const int last = ExecStatement(g, s.ScratchFlag);
      if (last == res_break) {
        result = kind_none;
        break;
      }
      result = last;
      // A body that releases its own counter ends the loop.
      if (!counter.Alive() || var->ival == to) break;
      var->ival = static_cast<int64_t>(static_cast<uint64_t>(var->ival) + (up ? 1u : ~uint64_t{0}));
    }
  }
  if (s.ScriptPos == start) SkipStatement(g, false);
  // A continue in the last pass stops here, as a break does.
  return result == res_continue ? kind_none : result;
}

// while, whilenot condition, body: the condition is re-read before every pass.
// `until` is whilenot: the pass runs while the condition is 0.
int ExecWhile(Game& g, bool until) {
  Script& s = g.script;
  const int32_t start = s.ScriptPos;
  int result = kind_none;
  for (;;) {
    const int64_t c = ReadIntExpr(g);
    const bool go = until ? c == 0 : c != 0;
    if (!go) {
      SkipStatement(g, false);
      return result == res_continue ? kind_none : result;
    }
    const int last = ExecStatement(g, s.ScratchFlag);
    if (last == res_break) return kind_none;
    result = last;
    s.ScriptPos = start;
  }
}

// ---- try and the conditions -----------------------------------------------------

// The failed statement is not rolled back: ScriptPos stays where the error
// was detected and execution goes on from there. A run that has used up its
// statements is not caught: it ends whole. A caught error counts as
// CaughtErrorCost statements. The flag (for an else after it) is `success`
// when the statement ends normally and the other value when it fails: try
// passes true, trynot false.
int ExecTry(Game& g, bool success, bool& flag) {
  Script& s = g.script;
  flag = success;
  try {
    return ExecStatement(g, s.ScratchFlag);
  } catch (const GameError& e) {
    if (s.stepsLeft < 0) throw;
    s.stepsLeft -= CaughtErrorCost;
    s.ErrorMessage = e.what();
    flag = !flag;
    return kind_none;
  }
}

// if, ifnot, ifmore and ifless: the condition read against 0 sets the flag,
// and the statement after it runs only when the flag is set.
enum class Condition { NotZero, Zero, Positive, Negative };

int ExecIf(Game& g, Condition condition, bool& flag) {
  Script& s = g.script;
  const int64_t c = ReadIntExpr(g);
  switch (condition) {
    case Condition::NotZero: flag = c != 0; break;
    case Condition::Zero: flag = c == 0; break;
    case Condition::Positive: flag = c > 0; break;
    case Condition::Negative: flag = c < 0; break;
  }
  if (flag) return ExecStatement(g, s.ScratchFlag);
  SkipStatement(g, false);
  return kind_none;
}

int ExecElse(Game& g, bool& flag) {
  if (flag) {
    SkipStatement(g, false);
    return kind_none;
  }
  return ExecStatement(g, g.script.ScratchFlag);
}

// ---- Script functions -----------------------------------------------------------

// Arguments are read into v0, v1, ... before any of them becomes visible; the
// body runs as its own run; the result is v0 (a function returns a value by
// assigning to v0).
// `known` is where the function was found the last time this statement
// called it (-1: not yet); it is checked, and updated.
int CallFunction(Game& g, std::string_view name, int32_t* known) {
  Script& s = g.script;
  if (s.ScriptFunctions.empty()) return kind_none;
  size_t index = 0;
  if (known != nullptr && *known >= 0 && static_cast<size_t>(*known) < s.ScriptFunctions.size() &&
      SameWord(s.ScriptFunctions[static_cast<size_t>(*known)].name, name)) {
    index = static_cast<size_t>(*known);
  } else {
    while (index < s.ScriptFunctions.size() && !SameWord(s.ScriptFunctions[index].name, name)) {
      ++index;
    }
    if (index == s.ScriptFunctions.size()) Raise(g, Msg::BadCommand, name);
    if (known != nullptr) *known = static_cast<int32_t>(index);
  }
  const int32_t entry = s.ScriptFunctions[index].entry;
  const size_t count = s.ScriptFunctions[index].params.size();

  // This call's arguments are pendingArgs from `base` on while they are read.
  struct Arguments {
    Script& s;
    size_t base;
    ~Arguments() {
      for (size_t k = base; k < s.pendingArgs.size(); ++k) ReleaseVar(s, s.pendingArgs[k]);
      s.pendingArgs.resize(base);
    }
  } args{s, s.pendingArgs.size()};
  static constexpr std::string_view FirstNames[] = {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7"};
  for (size_t k = 0; k < count; ++k) {
    TArgData* v = NewVar(s);
    s.pendingArgs.push_back(v);
    v->vtype = s.ScriptFunctions[index].params[k];
    // The usual names come from a table, which saves formatting a number.
    if (k < std::size(FirstNames)) {
      v->name = FirstNames[k];
    } else {
      v->name = "v";
      AppendInt(v->name, static_cast<int64_t>(k));
    }
    AssignVar(g, v);
  }
  const int32_t callPos = s.ScriptPos;
  const auto from = s.pendingArgs.begin() + static_cast<std::ptrdiff_t>(args.base);
  const VarPin first(count > 0 ? *from : nullptr);
  s.ScriptLocals.insert(s.ScriptLocals.end(), from, s.pendingArgs.end());
  s.pendingArgs.resize(args.base);  // the locals list owns them now
  s.ScriptPos = entry;
  RunFromPos(g);
  s.ScriptPos = callPos;
  int result = kind_none;
  if (first.Alive()) result = LoadValue(g, first.var);
  ReleaseLocalsTo(s, s.ScriptLocals.size() - std::min(count, s.ScriptLocals.size()));
  return result;
}

// Remembers where the statement read from `start` ended (ScriptPos now) and
// its word; null when it cannot be remembered.
StatementMemo* LearnStatement(Script& s, int32_t start, TextSpan word, const Word* row) {
  Memo& m = *s.memo;
  if (!MayLearn(m, s, start, s.ScriptPos)) return nullptr;
  MemoPool& pool = PoolFor(m, s.ScriptPos);
  StatementMemo& known = pool.statements.emplace_back();
  known.end = s.ScriptPos;
  known.word = word;
  known.row = row;
  Learnt(m, Memo::Statements, start, pool, pool.statements.size() - 1, s.RunText.size());
  return &known;
}

// CurrentCommand for the life of a statement: the statement's word, viewed
// where it stands, which saves copying it into a string for every statement.
// A statement that ends normally gives the enclosing statement its word back;
// one that an error ends leaves its word (as the error found it) in
// commandKept, since the text it views may go before it is read again.
// (Until a `try` that caught the error ends, no statement starts; so only a
// run's outermost statements can give back a word left in commandKept, and
// StartRun moves it aside, into commandBefore, first.)
class CommandScope {
 public:
  CommandScope(Script& s, std::string_view word) : s_(s), saved_(s.CurrentCommand) {
    s_.CurrentCommand = word;
  }
  ~CommandScope() {
    if (finished_) {
      s_.CurrentCommand = saved_;
    } else if (s_.CurrentCommand.data() != s_.commandKept.data()) {
      s_.commandKept.assign(s_.CurrentCommand);
      s_.CurrentCommand = s_.commandKept;
    }
  }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
  void Finish() { finished_ = true; }

 private:
  Script& s_;
  std::string_view saved_;
  bool finished_ = false;
};

// The statements that steer execution or declare something. Every word of
// this table and of the built-ins' is taken before a script function's name:
// a script function cannot replace one.
// "call" has no handler of its own: the string read after it becomes the
// statement's word (Dispatch), and the statement owns that string.
constexpr Word Statements[] = {
    {"call", nullptr, Form::Call},
    {"break", [](Game&, bool&) { return res_break; }, Form::Bare},
    {"continue", [](Game&, bool&) { return res_continue; }, Form::Bare},
    {"msg", [](Game& g, bool&) { return ExecMsg(g); }, Form::Arguments},
    {"{", [](Game& g, bool&) { return ExecBlock(g); }, Form::Block},
    {"local", [](Game& g, bool&) { return ExecLocal(g); }, Form::Declare},
    {"global", [](Game& g, bool&) { return ExecGlobal(g); }, Form::Declare},
    {"loop_up", [](Game& g, bool&) { return ExecLoop(g, "loop_up", LoopWay::Up); }, Form::Loop},
    {"loop_down", [](Game& g, bool&) { return ExecLoop(g, "loop_down", LoopWay::Down); }, Form::Loop},
    {"loop", [](Game& g, bool&) { return ExecLoop(g, "loop", LoopWay::EitherWay); }, Form::Loop},
    {"while", [](Game& g, bool&) { return ExecWhile(g, false); }, Form::Guard},
    {"whilenot", [](Game& g, bool&) { return ExecWhile(g, true); }, Form::Guard},
    {"try", [](Game& g, bool& flag) { return ExecTry(g, true, flag); }, Form::Prefix},
    {"trynot", [](Game& g, bool& flag) { return ExecTry(g, false, flag); }, Form::Prefix},
    {"if", [](Game& g, bool& flag) { return ExecIf(g, Condition::NotZero, flag); }, Form::Guard},
    {"ifnot", [](Game& g, bool& flag) { return ExecIf(g, Condition::Zero, flag); }, Form::Guard},
    {"ifmore", [](Game& g, bool& flag) { return ExecIf(g, Condition::Positive, flag); }, Form::Guard},
    {"ifless", [](Game& g, bool& flag) { return ExecIf(g, Condition::Negative, flag); }, Form::Guard},
    {"else", [](Game& g, bool& flag) { return ExecElse(g, flag); }, Form::Prefix},
};

// `w` is the word's row (FindKeyword), `function` where a script function
// of that name was found before. `called` holds the string of a `call`; it
// belongs to the statement, which keeps it alive for as long as
// CurrentCommand may view it.
int Dispatch(Game& g, std::string_view word, const Word* w, int32_t* function, bool& flag,
             std::string& called) {
  Script& s = g.script;
  // «call 'beep', 3;» is «beep 3;»: the string replaces the keyword.
  while (w != nullptr && w->form == Form::Call) {
    called = ReadString(g);
    word = called;
    s.CurrentCommand = called;
    w = FindKeyword(word);
    function = nullptr;
  }
  if (w == nullptr) return CallFunction(g, word, function);
  return w->run(g, flag);
}

// Runs the statement whose word the memo knows; ScriptPos is past the word.
// CallFunction notes where it found a script function before it reads on
// (and the memo learns more, which may move the entry).
int RunKnownCall(Game& g, bool& flag, StatementMemo& known);

int RunKnownStatement(Game& g, bool& flag, StatementMemo& known) {
  Script& s = g.script;
  if (known.row == nullptr || known.row->form == Form::Call) return RunKnownCall(g, flag, known);
  const Word* row = known.row;
  CommandScope scope(s, SpanText(s, known.word));
  s.LastName.clear();
  const int result = row->run(g, flag);
  scope.Finish();
  return result;
}

// A script function's name, or "call".
int RunKnownCall(Game& g, bool& flag, StatementMemo& known) {
  Script& s = g.script;
  const std::string_view word = SpanText(s, known.word);
  std::string called;
  CommandScope scope(s, word);
  s.LastName.clear();
  const int result = Dispatch(g, word, known.row, &known.function, flag, called);
  scope.Finish();
  return result;
}

}  // namespace

std::span<const Word> StatementWords() { return Statements; }

// The words of both tables sorted by name, with where each first character's
// run of them begins: a word is compared only with the few words that share
// its first character (at most ten), which saves a binary search over all of
// them for every statement read.
const Word* FindKeyword(std::string_view word) {
  struct Index {
    std::vector<Word> sorted;
    std::array<uint32_t, 257> first;  // sorted[first[c]] is the first word >= c
  };
  static const Index index = [] {
    Index out{{}, {}};
    for (const std::span<const Word> table : {StatementWords(), BuiltinWords()}) {
      out.sorted.insert(out.sorted.end(), table.begin(), table.end());
    }
    std::sort(out.sorted.begin(), out.sorted.end(), [](const Word& a, const Word& b) { return a.name < b.name; });
    size_t k = 0;
    for (size_t c = 0; c <= 256; ++c) {
      while (k < out.sorted.size() && static_cast<unsigned char>(out.sorted[k].name[0]) < c) ++k;
      out.first[c] = static_cast<uint32_t>(k);
    }
    return out;
  }();
  if (word.empty()) return nullptr;
  const auto c = static_cast<unsigned char>(word[0]);
  for (size_t k = index.first[c]; k < index.first[c + 1u]; ++k) {
    if (SameWord(index.sorted[k].name, word)) return &index.sorted[k];
  }
  return nullptr;
}

namespace {

// A statement read from the characters, from ScriptPos = start on. It is
// kept apart so that ExecStatement's way through a statement the memo knows
// stays short.
[[gnu::noinline]] int ReadStatement(Game& g, bool& flag, int32_t start) {
  Script& s = g.script;
  const int32_t length = TextLength(s);
  // Once the word has begun, every character either ends it or belongs to
  // it, so the word is one stretch of RunText: viewing it there saves
  // building a string a statement.
  size_t begin = 0;
  size_t size = 0;
  for (;;) {
    if (s.ScriptPos >= length) {
      s.ScriptPos = length + 1;
      return kind_none;
    }
    if (s.ScriptPos < 0) s.ScriptPos = 0;
    const char c = s.RunText[static_cast<size_t>(s.ScriptPos++)];
    // Inside a word only a stop matters: one look-up for each of the word's
    // other characters instead of the tests below.
    if (size > 0 && !IsWordStop(c)) {
      ++size;
      continue;
    }
    if (c == '@') {  // ends every run; ScriptPos stays on it
      LearnStatement(s, start, {}, nullptr);
      return kind_none;
    }
    if (c == ',') Raise(g, Msg::CommaInsteadOfEnd);
    if (c == '/' && size == 0) {
      SkipComment(g);
      continue;
    }
    if (IsKeywordSeparator(c)) {
      if (size == 0) continue;
      break;
    }
    if (size == 0) begin = static_cast<size_t>(s.ScriptPos) - 1;
    ++size;
    if (size == 1) {
      if (c == '}') {  // a block sees its end with ScriptPos on "}"
        LearnStatement(s, start, {}, nullptr);
        return kind_none;
      }
      if (c == '{') break;  // a block starts at once
    }
  }
  const std::string_view word(s.RunText.data() + begin, size);
  const Word* row = FindKeyword(word);
  if (StatementMemo* known = LearnStatement(s, start, {static_cast<uint32_t>(begin), static_cast<uint32_t>(size)}, row)) {
    return RunKnownStatement(g, flag, *known);
  }
  std::string called;
  CommandScope scope(s, word);
  s.LastName.clear();
  const int result = Dispatch(g, word, row, nullptr, flag, called);
  scope.Finish();
  return result;
}

}  // namespace

int ExecStatement(Game& g, bool& flag) {
  Script& s = g.script;
  DepthGuard guard(g);
  // Once a run has used its statements every further one fails too, so
  // nothing of the run goes on past the first failure, whatever catches it.
  if (--s.stepsLeft < 0) [[unlikely]] RaiseTooManyStatements(g);
  const int32_t start = s.ScriptPos;
  uint32_t index = 0;
  if (MemoPool* pool = FindEntry(*s.memo, Memo::Statements, start, index)) {
    StatementMemo& known = pool->statements[index];
    s.ScriptPos = known.end;
    if (known.word.size == 0) return kind_none;
    return RunKnownStatement(g, flag, known);
  }
  return ReadStatement(g, flag, start);
}

void StartRun(Script& s) {
  s.stepsLeft = s.stepBudget;
  if (s.CurrentCommand.data() == s.commandBefore.data()) return;
  s.commandBefore.assign(s.CurrentCommand);
  s.CurrentCommand = s.commandBefore;
}

void RunFromPos(Game& g) {
  Script& s = g.script;
  if (s.ScriptPos <= 0) return;
  const LocalsMark mark(s);
  --s.ScriptPos;
  bool own = true;
  for (;;) {
    if (PastEnd(s)) break;
    const int last = ExecStatement(g, own);
    if (last == res_break || last == res_continue) break;
    if (PastEnd(s) || Current(s) == '@') break;
  }
  s.LastVar = nullptr;
}

// Counts brackets but not keywords: a skipped `if` takes its body with it
// only as far as the first ";" at depth 0.
void SkipStatement(Game& g, bool stopAtClose) {
  Script& s = g.script;
  const int32_t length = TextLength(s);
  int64_t depth = 0;
  bool quoted = false;
  for (;;) {
    if (s.ScriptPos >= length) {
      s.ScriptPos = length + 1;
      if (depth > 0) Raise(g, Msg::UnclosedBrackets);
      return;
    }
    if (s.ScriptPos < 0) s.ScriptPos = 0;
    const char c = s.RunText[static_cast<size_t>(s.ScriptPos++)];
    if (quoted) {
      if (c == '\'') quoted = false;
      continue;
    }
    switch (c) {
      case '[':
      case '{':
        ++depth;
        break;
      case '\'':
        quoted = true;
        break;
      case '/':
        SkipComment(g);
        break;
      case ';':
        if (depth == 0 && !stopAtClose) return;
        break;
      case ']':
      case '}':
        if (depth == 0 && stopAtClose) return;
        if (--depth < 0) Raise(g, Msg::ExtraClose);
        break;
      default:
        break;
    }
  }
}

}  // namespace quorvex::script
