// The built-in statements: they compute values, change variables and reach
// into the world. Each reads its arguments left to right with the readers and
// leaves its result in the register of its kind.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/game/create.h"
#include "core/script/interpreter.h"

namespace quorvex::script {

namespace {

// An optional argument is read only when the previous one ended on ",".
bool MoreArguments(const Script& s) { return Current(s) == ','; }

int IntResult(Game& g, int64_t value) {
  g.script.IntResult = value;
  return kind_int;
}

int StrResult(Game& g, std::string value) {
  SetStrResult(g.script, std::move(value));
  return kind_str;
}

int RealResult(Game& g, long double value) {
  g.script.RealResult = CheckReal(g, value);
  return kind_real;
}

// Reads a name that must be a variable of `kind`: "Аргумент не получен" when
// it names none (constants and built-in identifiers included), "Аргумент
// недопустимого типа" when it is of another kind. A member path on an obj
// variable is read but the variable itself is what counts.
VarPin ReadVariableOfKind(Game& g, std::string_view keyword, int kind) {
  Script& s = g.script;
  ReadName(g, false);
  if (s.LastVar == nullptr) Raise(g, Msg::NoArgument, keyword);
  if (s.LastVar->vtype != kind) Raise(g, Msg::WrongType, keyword);
  return VarPin(s.LastVar);
}

// ---- Strings ----------------------------------------------------------------

// The count characters from a 1-based index; an index below 1 counts as 1,
// an index beyond the end or a negative count gives the empty string.
std::string CopyOf(const std::string& text, int64_t index, int64_t count) {
  const auto length = static_cast<int64_t>(text.size());
  if (index < 1) index = 1;
  if (index > length || count < 0) return {};
  count = std::min(count, length - index + 1);
  return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// An index outside 1 to the length or a count below 1 removes nothing.
std::string DeleteFrom(std::string text, int64_t index, int64_t count) {
  const auto length = static_cast<int64_t>(text.size());
  if (index < 1 || index > length || count < 1) return text;
  count = std::min(count, length - index + 1);
  text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
  return text;
}

int ExecStr(Game& g) {
  Script& s = g.script;
  const int64_t n = ReadIntExpr(g);
  int64_t code = 32;
  if (MoreArguments(s)) code = ReadIntExpr(g);
  const char c = static_cast<char>(code & 0xFF);
  if (c == 0 || n < 1) return StrResult(g, {});
  if (static_cast<uint64_t>(n) > g.script.maxStringLength) Raise(g, Msg::StringTooLong);
  return StrResult(g, std::string(static_cast<size_t>(n), c));
}

int ExecPos(Game& g) {
  const std::string a = ReadString(g);
  const std::string b = ReadString(g);
  if (a.empty()) return IntResult(g, 0);
  const size_t at = b.find(a);
  return IntResult(g, at == std::string::npos ? 0 : static_cast<int64_t>(at) + 1);
}

int ExecCopy(Game& g) {
  const std::string text = ReadString(g);
  const int64_t index = ReadIntExpr(g);
  const int64_t count = ReadIntExpr(g);
  return StrResult(g, CopyOf(text, index, count));
}

int ExecDel(Game& g) {
  std::string text = ReadString(g);
  const int64_t index = ReadIntExpr(g);
  const int64_t count = ReadIntExpr(g);
  return StrResult(g, DeleteFrom(std::move(text), index, count));
}

// The part selected as by copy is removed as by del.
int ExecCut(Game& g) {
  const VarPin v = ReadVariableOfKind(g, "cut", kind_str);
  const int64_t index = ReadIntExpr(g);
  const int64_t count = ReadIntExpr(g);
  TArgData* var = v.Get();
  if (var == nullptr) return StrResult(g, {});
  BeforeStringChange(g.script, var);
  std::string part = CopyOf(var->sval, index, count);
  var->sval = DeleteFrom(std::move(var->sval), index, count);
  return StrResult(g, std::move(part));
}

int ExecIns(Game& g) {
  const std::string text = ReadString(g);
  const VarPin v = ReadVariableOfKind(g, "ins", kind_str);
  int64_t index = ReadIntExpr(g);
  TArgData* var = v.Get();
  if (var == nullptr) return StrResult(g, {});
  CheckLength(g, var->sval.size() + text.size());
  const auto length = static_cast<int64_t>(var->sval.size());
  if (index < 1) index = 1;
  if (index > length + 1) index = length + 1;
  BeforeStringChange(g.script, var);
  var->sval.insert(static_cast<size_t>(index - 1), text);
  return StrResult(g, var->sval);
}

int ExecChar(Game& g) {
  const std::string text = ReadString(g);
  const int64_t index = ReadIntExpr(g);
  if (index < 1 || index > static_cast<int64_t>(text.size())) Raise(g, Msg::CharIndex, "char");
  return IntResult(g, static_cast<unsigned char>(text[static_cast<size_t>(index - 1)]));
}

// The code is the result even when the index then fails.
int ExecSetChar(Game& g) {
  const VarPin v = ReadVariableOfKind(g, "set_char", kind_str);
  const int64_t index = ReadIntExpr(g);
  const int64_t code = ReadIntExpr(g);
  g.script.IntResult = code;
  TArgData* var = v.Get();
  if (var == nullptr) return kind_int;
  if (index < 1 || index > static_cast<int64_t>(var->sval.size())) {
    Raise(g, Msg::CharIndex, "set_char");
  }
  BeforeStringChange(g.script, var);
  var->sval[static_cast<size_t>(index - 1)] = static_cast<char>(code & 0xFF);
  return kind_int;
}

int ExecInputBox(Game& g) {
  std::string caption = ReadString(g);
  std::string prompt = ReadString(g);
  std::string answer = ReadString(g);
  // Only a game of one slot may wait for its user: every machine of a
  // network game must go on with the same text.
  if (g.Players.size() == 1) answer = g.host->InputBox(caption, prompt, answer);
  return StrResult(g, std::move(answer));
}

// ---- Integer variables ------------------------------------------------------

int ExecDiv(Game& g) {
  const VarPin v = ReadVariableOfKind(g, "div", kind_int);
  const int64_t d = ReadIntExpr(g);
  if (d == 0) Raise(g, Msg::DivisionByZero);
  TArgData* var = v.Get();
  if (var == nullptr) return IntResult(g, 0);
  const int64_t old = var->ival;
  // The minimum divided by -1 wraps, its remainder is 0.
  const int64_t q = d == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(old)) : old / d;
  const int64_t r = d == -1 ? 0 : old % d;
  var->ival = q;
  return IntResult(g, r);
}

int ExecIncDec(Game& g, bool increment) {
  Script& s = g.script;
  const std::string_view keyword = increment ? "inc" : "dec";
  const VarPin v = ReadVariableOfKind(g, keyword, kind_int);
  int64_t d = 1;
  if (MoreArguments(s)) d = ReadIntExpr(g);
  TArgData* var = v.Get();
  if (var == nullptr) return IntResult(g, 0);
  const auto u = static_cast<uint64_t>(var->ival);
  const auto ud = static_cast<uint64_t>(d);
  var->ival = static_cast<int64_t>(increment ? u + ud : u - ud);
  return IntResult(g, var->ival);
}

// ---- Comparisons ------------------------------------------------------------

// cmp and isequal: 1 when the value read with the reader of v's kind equals v.
int ExecCmp(Game& g) {
  Script& s = g.script;
  ReadName(g, false);
  if (s.LastVar == nullptr) Raise(g, Msg::NoArgument, "cmp");
  const VarPin v(s.LastVar);
  const int kind = v.var->vtype;
  bool equal = false;
  switch (kind) {
    case kind_int: {
      const int64_t x = ReadIntExpr(g);
      equal = v.Alive() && x == v.var->ival;
      break;
    }
    case kind_str: {
      const std::string x = ReadString(g);
      equal = v.Alive() && x == v.var->sval;
      break;
    }
    case kind_real: {
      const long double x = ReadRealExpr(g);
      equal = v.Alive() && x == v.var->rval;
      break;
    }
    case kind_obj:
    case kind_player: {
      // A reference to a record that is gone (or of the other class) counts
      // as null here too, as it does wherever it is read.
      const ScriptRef x = ReadRef(g, kind);
      if (v.Alive()) {
        const ScriptRef& held = v.var->ref;
        const bool live = kind == kind_obj ? LiveObject(g, held) != nullptr
                                           : LivePlayer(g, held) != nullptr;
        equal = x == (live ? held : ScriptRef{});
      }
      break;
    }
    default: Raise(g, Msg::Unsupported, "cmp");
  }
  return IntResult(g, equal ? 1 : 0);
}

// ismore and isless: the value read against v (strings byte by byte, a
// prefix being smaller).
int ExecOrder(Game& g, bool more) {
  Script& s = g.script;
  const std::string_view keyword = more ? "ismore" : "isless";
  ReadName(g, false);
  if (s.LastVar == nullptr) Raise(g, Msg::NoArgument, keyword);
  const VarPin v(s.LastVar);
  int order = 0;  // sign of (value - v)
  switch (v.var->vtype) {
    case kind_int: {
      const int64_t x = ReadIntExpr(g);
      if (v.Alive()) order = x > v.var->ival ? 1 : (x < v.var->ival ? -1 : 0);
      break;
    }
    case kind_str: {
      const std::string x = ReadString(g);
      if (v.Alive()) order = x.compare(v.var->sval);
      break;
    }
    case kind_real: {
      const long double x = ReadRealExpr(g);
      if (v.Alive()) order = x > v.var->rval ? 1 : (x < v.var->rval ? -1 : 0);
      break;
    }
    default: Raise(g, Msg::Unsupported, keyword);
  }
  return IntResult(g, (more ? order > 0 : order < 0) ? 1 : 0);
}

// ---- Variables ----------------------------------------------------------------

int ExecSwap(Game& g) {
  Script& s = g.script;
  ReadName(g, false);
  const VarPin a(s.LastVar);
  ReadName(g, false);
  TArgData* b = s.LastVar;
  if (!a.Alive()) return kind_none;
  SwapVars(s, a.var, b);
  return LoadValue(g, a.var);
}

int ExecFree(Game& g) {
  Script& s = g.script;
  const int64_t n = ReadIntExpr(g);
  if (n >= 1) {
    const size_t count = std::min<uint64_t>(static_cast<uint64_t>(n), s.ScriptLocals.size());
    ReleaseLocalsTo(s, s.ScriptLocals.size() - count);
  }
  return IntResult(g, n);
}

int ExecMov(Game& g) {
  ReadName(g, false);
  TArgData* v = g.script.LastVar;
  if (v == nullptr) return kind_none;
  return AssignVar(g, v);
}

// ---- The world --------------------------------------------------------------

// A new object in no chain: a copy of source, or a fresh one on the current map.
int ExecCreateObj(Game& g) {
  Script& s = g.script;
  const int64_t level = ReadIntExpr(g);
  ScriptRef source;
  if (MoreArguments(s)) source = ReadRef(g, kind_obj);
  TMazeObject* from = LiveObject(g, source);
  if (!RoomForObject(g)) Raise(g, Msg::TooManyObjects, {}, static_cast<int64_t>(g.objectLimit));
  TMazeObject& o = from != nullptr ? CreateCopy(g, *from) : Create(g);
  o.lv = static_cast<int32_t>(level);
  o.player = nullptr;
  s.RefResult = RefToObject(o.self);
  return kind_obj;
}

// Searches a level of the target's map (the current map without a target)
// for the first object matching x, y, t and s (-1 matches anything); with
// `after`, from the object after it, wrapping round to the level's first.
int ExecObj(Game& g) {
  Script& s = g.script;
  const int64_t level = ReadIntExpr(g);
  const int64_t x = ReadIntExpr(g);
  const int64_t y = ReadIntExpr(g);
  const int64_t t = ReadIntExpr(g);
  const int64_t kind = ReadIntExpr(g);
  ScriptRef after;
  if (MoreArguments(s)) after = ReadRef(g, kind_obj);

  int64_t map = g.MapIndex;
  if (const TMazeObject* target = LiveObject(g, s.TargetVar->ref)) map = target->mp;
  s.RefResult = ScriptRef{};

  const auto matches = [&](const TMazeObject& o) {
    return (x == -1 || o.x == x) && (y == -1 || o.y == y) && (t == -1 || o.t == t) &&
           (kind == -1 || o.s == kind);
  };
  // Cycle-safe: a script may have linked `next` into a ring.
  const auto walk = [&](ObjRef from) -> TMazeObject* {
    size_t steps = g.objects.SlotCount();
    for (TMazeObject* o = g.objects.Get(from); o != nullptr && steps > 0; --steps) {
      if (matches(*o)) return o;
      o = g.objects.Get(o->next);
    }
    return nullptr;
  };
  const auto levelHead = [&]() -> ObjRef {
    const TMazeLevel* l = FindLevel(g, map, level);
    if (l == nullptr) Raise(g, Msg::ObjLevel, {}, level);
    return l->objects;
  };

  TMazeObject* found = nullptr;
  if (const TMazeObject* start = LiveObject(g, after)) found = walk(start->next);
  if (found == nullptr) found = walk(levelHead());
  if (found != nullptr) s.RefResult = RefToObject(found->self);
  return kind_obj;
}

int ExecPlayer(Game& g) {
  const int64_t n = ReadIntExpr(g);
  g.script.RefResult = RefToPlayer(g, FindPlayer(g, n));
  return kind_player;
}

// ---- Reals ------------------------------------------------------------------

int ExecArcSin(Game& g) {
  const long double r = ReadRealExpr(g);
  return RealResult(g, std::atan2(r, CheckReal(g, std::sqrt(1 - r * r))));
}

int ExecArcCos(Game& g) {
  const long double r = ReadRealExpr(g);
  return RealResult(g, std::atan2(CheckReal(g, std::sqrt(1 - r * r)), r));
}

int ExecLn(Game& g) {
  const long double r = ReadRealExpr(g);
  if (r <= 0) Raise(g, r == 0 ? Msg::DivisionByZero : Msg::InvalidReal);
  return RealResult(g, std::log(r));
}

int ExecCtg(Game& g) {
  const long double t = std::tan(ReadRealExpr(g));
  if (t == 0) Raise(g, Msg::DivisionByZero);
  return RealResult(g, 1 / t);
}

int ExecArcCtg(Game& g) {
  const long double r = ReadRealExpr(g);
  if (r == 0) Raise(g, Msg::DivisionByZero);
  return RealResult(g, std::atan(1 / r));
}

// The absolute value; the minimum has no positive counterpart and stays as
// it is.
int ExecMod(Game& g) {
  const int64_t x = ReadIntExpr(g);
  return IntResult(g, x < 0 && x != std::numeric_limits<int64_t>::min() ? -x : x);
}

int ExecRandom(Game& g) {
  return IntResult(g, static_cast<int32_t>(Random(g, static_cast<uint32_t>(ReadIntExpr(g)))));
}

// A handler that needs no flag: the built-ins never read or set it.
template <int (*F)(Game&)>
int Run(Game& g, bool&) {
  return F(g);
}

// The built-ins, each a word and its handler: a new one is a row here.
constexpr Word Builtins[] = {
    {"swap", Run<ExecSwap>},
    {"free", Run<ExecFree>},
    {"int", [](Game& g, bool&) { return IntResult(g, ReadIntExpr(g)); }},
    {"round", [](Game& g, bool&) { return IntResult(g, RealToInt(g, RoundHalfEven(ReadRealExpr(g)))); }},
    {"trunc", [](Game& g, bool&) { return IntResult(g, RealToInt(g, std::trunc(ReadRealExpr(g)))); }},
    {"exp", [](Game& g, bool&) { return RealResult(g, std::exp(ReadRealExpr(g))); }},
    {"ln", Run<ExecLn>},
    {"arcsin", Run<ExecArcSin>},
    {"sin", [](Game& g, bool&) { return RealResult(g, std::sin(ReadRealExpr(g))); }},
    {"arccos", Run<ExecArcCos>},
    {"cos", [](Game& g, bool&) { return RealResult(g, std::cos(ReadRealExpr(g))); }},
    {"abs", [](Game& g, bool&) { return RealResult(g, std::fabs(ReadRealExpr(g))); }},
    {"sqrt", [](Game& g, bool&) { return RealResult(g, std::sqrt(ReadRealExpr(g))); }},
    {"tg", [](Game& g, bool&) { return RealResult(g, std::tan(ReadRealExpr(g))); }},
    {"arctg", [](Game& g, bool&) { return RealResult(g, std::atan(ReadRealExpr(g))); }},
    {"ctg", Run<ExecCtg>},
    {"arcctg", Run<ExecArcCtg>},
    {"mod", Run<ExecMod>},
    {"pi", [](Game& g, bool&) { return RealResult(g, Pi()); }},
    {"len", [](Game& g, bool&) { return IntResult(g, static_cast<int64_t>(ReadString(g).size())); }},
    {"str", Run<ExecStr>},
    {"pos", Run<ExecPos>},
    {"copy", Run<ExecCopy>},
    {"del", Run<ExecDel>},
    {"cut", Run<ExecCut>},
    {"ins", Run<ExecIns>},
    {"div", Run<ExecDiv>},
    {"inc", [](Game& g, bool&) { return ExecIncDec(g, true); }},
    {"dec", [](Game& g, bool&) { return ExecIncDec(g, false); }},
    {"input_box", Run<ExecInputBox>},
    {"char", Run<ExecChar>},
    {"set_char", Run<ExecSetChar>},
    {"mov", Run<ExecMov>, Form::Assign},
    {"cmp", Run<ExecCmp>},
    {"isequal", Run<ExecCmp>},
    {"ismore", [](Game& g, bool&) { return ExecOrder(g, true); }},
    {"isless", [](Game& g, bool&) { return ExecOrder(g, false); }},
    {"random", Run<ExecRandom>},
    {"create_obj", Run<ExecCreateObj>},
    {"obj", Run<ExecObj>},
    {"player", Run<ExecPlayer>},
    {"v", [](Game& g, bool&) { return ReadName(g, false); }},
};

}  // namespace

std::span<const Word> BuiltinWords() { return Builtins; }

}  // namespace quorvex::script
