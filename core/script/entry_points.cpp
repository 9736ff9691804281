// Where script code runs: preparing the script at campaign load, the start
// section at the start of a game or map, and the event texts of objects and
// players through RunCommand.
#include "core/script/entry_points.h"

#include <new>
#include <string>

#include "core/game/message_log.h"
#include "core/script/interpreter.h"
#include "core/script/memo.h"
#include "core/script/script_stack.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex {

using namespace script;

namespace {

// Marks a run in progress for as long as it lives (its error report
// included); between runs the string register holds its own string.
class RunningGuard {
 public:
  explicit RunningGuard(Script& s) : s_(s) { s_.running = true; }
  ~RunningGuard() {
    try {
      SettleStrResult(s_);
    } catch (const std::bad_alloc&) {
      SetStrResult(s_, {});  // no room for the copy: the register is left empty
    }
    s_.running = false;
  }
  RunningGuard(const RunningGuard&) = delete;
  RunningGuard& operator=(const RunningGuard&) = delete;

 private:
  Script& s_;
};

void ResetBuiltin(TArgData* v, int32_t kind, std::string_view name) {
  v->vtype = kind;
  v->name = name;
  v->ival = 0;
  v->sval.clear();
  v->rval = 0;
  v->ref = ScriptRef{};
}

// ScriptVars := owner (obj), target (obj), can_walk (int), all zero; every
// other global is released.
void ResetGlobals(Script& s) {
  SettleStrResult(s);
  for (TArgData* v : s.ScriptVars) {
    if (v != s.OwnerVar && v != s.TargetVar && v != s.CanWalkVar) ReleaseVar(s, v);
  }
  ResetBuiltin(s.OwnerVar, kind_obj, OwnerName);
  ResetBuiltin(s.TargetVar, kind_obj, TargetName);
  ResetBuiltin(s.CanWalkVar, kind_int, CanWalkName);
  s.ScriptVars = {s.OwnerVar, s.TargetVar, s.CanWalkVar};
  GlobalsChanged(s);
}

// The run is abandoned where it failed; the event goes on with what the
// command had changed by then. Every machine must see the error the same way:
// a box only when this is the game's one slot, the shared log otherwise.
void ReportCommandError(Game& g, const std::string& message) {
  if (g.Players.size() == 1) {
    static const std::string caption = Cp1251FromUtf8("Ошибка + рассинхронизация");
    g.host->ShowError(caption, message);
  } else {
    LogMessage(g, nullptr, message);
  }
}

}  // namespace

Script::Script() {
  stepBudget = MaxStatements;
  stack = std::make_unique<ScriptStack>();
  OwnerVar = NewVar(*this);
  TargetVar = NewVar(*this);
  CanWalkVar = NewVar(*this);
  ResetGlobals(*this);
}

Script::~Script() = default;

void ClearScript(Game& g) {
  Script& s = g.script;
  ResetGlobals(s);
  s.ScriptFunctions.clear();
  s.ScriptText.clear();
  s.RunText.clear();
  ForgetAll(*s.memo, 0);
  s.ScriptPos = 0;
  s.LastVar = nullptr;
}

// Every "@" starts a function header, wherever it stands (in a comment or a
// quoted literal too): a name, then the parameter kinds up to ";".
void PrepareScript(Game& g) {
  Script& s = g.script;
  const RunningGuard running(s);
  s.ScriptFunctions.clear();
  s.RunText = s.ScriptText;
  ForgetAll(*s.memo, s.ScriptText.size());
  s.ScriptPos = 0;
  StartRun(s);
  s.stack->Run([&] {
    const LocalsMark mark(s);  // a bracket call in a header may declare locals
    const int32_t length = TextLength(s);
    while (s.ScriptPos < length) {
      ++s.ScriptPos;
      if (Current(s) != '@') continue;
      TScriptFunction f;
      ReadName(g, true);
      f.name = s.LastName;
      // Any separator but ";" after the name opens the list; an empty
      // element is kind 0, so «@f ;» has one int parameter.
      while (Current(s) != ';') f.params.push_back(static_cast<int32_t>(ReadIntExpr(g)));
      f.entry = s.ScriptPos + 1;
      s.ScriptFunctions.push_back(std::move(f));
    }
  });
  ResetGlobals(s);
}

void RunCommand(Game& g, TMazeObject* owner, TMazeObject* target, const std::string& text) {
  Script& s = g.script;
  if (text.empty() || s.running) return;
  const RunningGuard running(s);
  // The command runs as one more function body after the script. RunText
  // is usually the script and the last command already: it is compared,
  // which costs what copying it would, and only what differs is written.
  const size_t head = s.ScriptText.size();
  if (s.RunText.size() <= head || s.RunText[head] != '@' || s.memo->headSize != head ||
      s.RunText.compare(0, head, s.ScriptText) != 0) {
    s.RunText.assign(s.ScriptText);
    s.RunText += '@';
    s.RunText += text;
    ForgetAll(*s.memo, head);
  } else if (s.RunText.compare(head + 1, std::string::npos, text) != 0) {
    s.RunText.replace(head + 1, std::string::npos, text);
    ForgetCommand(*s.memo);
  }
  s.ScriptPos = static_cast<int32_t>(s.ScriptText.size()) + 2;
  s.OwnerVar->ref = owner != nullptr ? RefToObject(owner->self) : ScriptRef{};
  s.TargetVar->ref = target != nullptr ? RefToObject(target->self) : ScriptRef{};
  StartRun(s);
  s.stack->Run([&] {
    try {
      RunFromPos(g);
    } catch (const GameError& e) {
      ReportCommandError(g, e.what());
    } catch (const std::bad_alloc&) {
      static const std::string outOfMemory = Cp1251FromUtf8(") Недостаточно памяти");
      ReportCommandError(g, "(" + std::to_string(s.ScriptPos) + outOfMemory);
    }
  });
}

void RunStartSection(Game& g) {
  Script& s = g.script;
  if (s.running) return;
  const RunningGuard running(s);
  s.ScriptPos = 1;
  StartRun(s);
  s.stack->Run([&] { RunFromPos(g); });
}

bool ScriptRunning(const Game& g) { return g.script.running; }

void SetCanWalk(Game& g, int64_t value) { g.script.CanWalkVar->ival = value; }

int64_t CanWalk(const Game& g) { return g.script.CanWalkVar->ival; }

}  // namespace quorvex
