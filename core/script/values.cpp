// Values and variables: the messages, the variable store, identifier
// resolution, loading and assigning values, the named constants and built-in
// identifiers, and the conversions between kinds.
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "core/script/interpreter.h"
#include "core/script/memo.h"
#include "core/world/errors.h"
#include "core/world/text.h"

namespace quorvex::script {

// ---- Messages -------------------------------------------------------------

namespace {

// The first %d is filled with the script position and a later one with the number given to Raise;
// %s takes the detail. The text after the switch serves only values outside the enumeration.
const char* MessageTemplate(Msg msg) {
  switch (msg) {
    case Msg::EndOfScript: return "(%d) Достигнут конец скрипта";
    case Msg::Unrecognised: return "(%d) Неопознанный идентификатор: %s";
    case Msg::BadArgument: return "(%d) Функция с таким результатом не может формировать аргумент";
    case Msg::BadInt: return "(%d) %s: недопустимый целочисленный аргумент";
    case Msg::BadReal: return "(%d) %s: недопустимый вещественный аргумент";
    case Msg::BadString: return "(%d) %s: недопустимый строковой аргумент";
    case Msg::BadRef: return "(%d) %s: недопустимый аргумент указателя на TMazeObject";
    case Msg::CommaInsteadOfEnd: return "(%d) Вместо \";\" или \"]\" обнаружено \",\"";
    case Msg::BadCounter: return "(%d) Недопустимый счетчик цикла: %s";
    case Msg::NoCounter: return "(%d) Несуществующий или доступный только для чтения счетчик цикла: %s";
    case Msg::BadCommand: return "(%d) Недопустимая команда: %s";
    case Msg::ExtraClose: return "(%d) Лишняя закрывающаяся скобка \"}\"";
    case Msg::UnclosedBrackets: return "Достигнут конец файла: не все скобки закрыты.";
    case Msg::TooDeep: return "(%d) Слишком глубокая вложенность";
    case Msg::DivisionByZero: return "(%d) Деление на ноль";
    case Msg::InvalidReal: return "(%d) Недопустимая операция с вещественным числом";
    case Msg::RealOverflow: return "(%d) Переполнение вещественного числа";
    case Msg::IntRange: return "(%d) Число вне диапазона целых";
    case Msg::StringTooLong: return "(%d) Слишком длинная строка";
    case Msg::NoArgument: return "(%d) %s: Аргумент не получен";
    case Msg::WrongType: return "(%d) %s: Аргумент недопустимого типа";
    case Msg::Unsupported: return "(%d) %s: Аргумент неподдерживаемого типа";
    case Msg::CharIndex: return "(%d) %s: Недопустимый номер символа";
    case Msg::ObjLevel: return "(%d) obj: Недопустимый уровень для поиска: %d";
    case Msg::ObjMember: return "(%d) Недопустимый аргумент TMazeObject: %s";
    case Msg::ObjMemberWrite: return "(%d) Недопустимый или доступный только для чтения аргумент TMazeObject: %s";
    case Msg::PlayerMember: return "(%d) Недопустимый аргумент TPlayer: %s";
    case Msg::PlayerMemberWrite: return "(%d) Недопустимый или доступный только для чтения аргумент TPlayer: %s";
    case Msg::TooManyObjects: return "(%d) create_obj: В игре уже %d объектов, больше нельзя";
    case Msg::TooManyStatements: return "(%d) Скрипт остановлен: выполнено %d операторов без завершения";
  }
  return "(%d)";
}

// TooManyStatements has to stay the last enumerator of Msg: one added after it would index past
// the end of the array in MessageText.
constexpr size_t MessageCount = static_cast<size_t>(Msg::TooManyStatements) + 1;

// The templates in the game's code page, converted once.
const std::string& MessageText(Msg msg) {
  static const std::array<std::string, MessageCount> texts = [] {
    std::array<std::string, MessageCount> out;
    for (size_t i = 0; i < MessageCount; ++i) {
      out[i] = Cp1251FromUtf8(MessageTemplate(static_cast<Msg>(i)));
    }
    return out;
  }();
  return texts[static_cast<size_t>(msg)];
}

}  // namespace

// Fills the template by hand and throws, so it never returns. With ScriptPos 120 and number 500,
// TooManyObjects starts with "(120)" and shows 500 at its second %d. UnclosedBrackets has no
// placeholder and so shows no position.
void Raise(Game& g, Msg msg, std::string_view detail, int64_t number) {
  const std::string& format = MessageText(msg);
  std::string out;
  out.reserve(format.size() + detail.size() + 16);
  bool positionDone = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 'd') {
        AppendInt(out, positionDone ? number : g.script.ScriptPos);
        positionDone = true;
        ++i;
        continue;
      }
      if (format[i + 1] == 's') {
        out.append(detail);
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  throw GameError(out);
}

void RaiseEndOfScript(Game& g) {
  // Raise prints ScriptPos, so it is moved just past the text first: a script of length 40 reports
  // "(41)".
  g.script.ScriptPos = TextLength(g.script) + 1;
  Raise(g, Msg::EndOfScript);
}

// ---- The string register ----------------------------------------------------

void SetStrResult(Script& s, std::string value) {
  // The borrow must end here, or StrResultView would go on showing the variable's text instead of
  // the new value.
  s.memo->strFrom = nullptr;
  s.StrResult = std::move(value);
}

// Borrows the variable's text instead of copying it; the copy is made only if SettleStrResult runs
// while the borrow lasts. v must not be null.
void StrResultFromVar(Script& s, TArgData* v) {
  Memo& m = *s.memo;
  m.strFrom = v;
  m.strFromGeneration = v->generation;
}

// The view points into the borrowed variable or into StrResult, so it holds only until that string
// changes.
std::string_view StrResultView(const Script& s) {
  const Memo& m = *s.memo;
  return m.strFrom != nullptr ? std::string_view(m.strFrom->sval) : std::string_view(s.StrResult);
}

// Turns a borrow into a copy owned by the register, after which the variable may change freely.
// Without a borrow the register already owns its text.
void SettleStrResult(Script& s) {
  Memo& m = *s.memo;
  if (m.strFrom == nullptr) return;
  s.StrResult = m.strFrom->sval;
  m.strFrom = nullptr;
}

// Call this before v's text is changed, moved or cleared: if the register borrows from v, it takes
// its copy while the old text is still there.
void BeforeStringChange(Script& s, const TArgData* v) {
  if (s.memo->strFrom == v) SettleStrResult(s);
}

// ---- The variable store -----------------------------------------------------

TArgData* NewVar(Script& s) {
  // A reused slot comes back as ReleaseVar left it: emptied, but with its raised generation.
  if (!s.freeSlots.empty()) {
    TArgData* v = s.freeSlots.back();
    s.freeSlots.pop_back();
    return v;
  }
  // The address is kept in variable lists and caches, so the store must be a container that does
  // not move its elements as it grows.
  return &s.store.emplace_back();
}

// The string register is settled first because sval is emptied below. The generation is raised and
// not reset, so a generation remembered earlier no longer matches once the slot is reused. Lists
// are not touched: the caller takes v out of them, as ReleaseLocalsTo does.
void ReleaseVar(Script& s, TArgData* v) {
  BeforeStringChange(s, v);
  ++v->generation;
  v->vtype = 0;
  v->name.clear();
  v->ival = 0;
  // clear() keeps the buffer, which suits short strings in a reused slot; swapping with a
  // temporary gives a large buffer back.
  if (v->sval.capacity() > 256) {
    std::string().swap(v->sval);
  } else {
    v->sval.clear();
  }
  v->rval = 0;
  v->ref = ScriptRef{};
  s.freeSlots.push_back(v);
}

// Removes the newest locals until count are left; a count at or above the present size changes
// nothing.
void ReleaseLocalsTo(Script& s, size_t count) {
  while (s.ScriptLocals.size() > count) {
    TArgData* v = s.ScriptLocals.back();
    s.ScriptLocals.pop_back();
    ReleaseVar(s, v);
  }
}

// ---- Constants and built-in identifiers -------------------------------------

namespace {

// Searched in this order.
constexpr std::array<NamedConstant, 18> Constants = {{
    {"int", 0},
    {"str", 1},
    {"real", 2},
    {"obj", 3},
    {"player", 4},
    {"act_none", 0},
    {"act_move", 1},
    {"act_shoot", 2},
    {"act_destroy", 3},
    {"act_explosion", 4},
    {"act_boxpush", 5},
    {"act_switch", 6},
    {"act_barrelpush", 7},
    {"res_break", -2},
    {"res_continue", -3},
    {"m_w", 39},
    {"m_h", 23},
    {"act_hide", 8},
}};

// Searched after the constants, in this order.
constexpr ComputedName Computed[] = {
    {"tick", [](Game& g) { g.script.IntResult = g.TickCount; return kind_int; }},
    {"pi", [](Game& g) { g.script.RealResult = Pi(); return kind_real; }},
    {"null", [](Game& g) { g.script.RefResult = ScriptRef{}; return kind_none; }},
    {"nil", [](Game& g) { g.script.RefResult = ScriptRef{}; return kind_none; }},
    {"randseed", [](Game& g) { g.script.IntResult = static_cast<int32_t>(g.rng.seed); return kind_int; }},
    {"error_message", [](Game& g) { SetStrResult(g.script, g.script.ErrorMessage); return kind_str; }},
};

// Searches from the back, so of several variables with the same name the one added last is found.
TArgData* FindVar(const std::vector<TArgData*>& list, std::string_view name) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (SameWord((*it)->name, name)) return *it;
  }
  return nullptr;
}

}  // namespace

std::span<const NamedConstant> ScriptConstants() { return Constants; }
std::span<const ComputedName> ComputedNames() { return Computed; }

// ldexp scales the 64-bit mantissa, about 1.4488e19, by 2^-62 (dividing by about 4.6117e18), which
// gives 3.14159...
long double Pi() {
  // Exponent word 16384, mantissa C90FDAA22168C235: the extended value of pi.
  static const long double pi = std::ldexp(static_cast<long double>(0xC90FDAA22168C235ull), -62);
  return pi;
}

// Makes each NameCache filled before this call look its global up again. It is needed whenever
// ScriptVars gains or loses a variable, since a cache may hold a pointer to a removed one or a
// null for a name that now exists.
void GlobalsChanged(Script& s) { ++s.memo->globals; }

// Looks the name up among locals, globals, constants and computed names, in that order, so a
// script's variable hides a constant of the same name. The value goes to the register of the
// returned kind, and LastVar is set only when a variable was found. A cache must always be passed
// with the same text, because its head length is used without checking.
int ResolveIdentifier(Game& g, std::string_view text, NameCache* cache) {
  Script& s = g.script;
  s.LastVar = nullptr;
  size_t dot = 0;
  // UINT32_MAX marks a head not measured yet. For "hero.x" the first pass stores 4 and later ones
  // skip the scan.
  if (cache != nullptr && cache->headSize != UINT32_MAX) {
    dot = cache->headSize;
  } else {
    // A loop instead of find(): names are short, and this saves a call of memchr.
    while (dot < text.size() && text[dot] != '.') ++dot;
    if (cache != nullptr) cache->headSize = static_cast<uint32_t>(dot);
  }
  const std::string_view head = text.substr(0, dot);
  // Without a dot, dot equals the size, and substr(dot + 1) would throw; hence the separate case.
  const std::string_view path = dot == text.size() ? std::string_view{} : text.substr(dot + 1);

  // A name that begins with "." has no head and names nothing.
  if (!head.empty()) {
    // Locals are searched on each call and never cached, so a new local hides a global that is
    // already cached.
    TArgData* v = FindVar(s.ScriptLocals, head);
    if (v == nullptr) {
      // A cached null counts as an answer too: the name is known to be no global, and the search
      // goes on to the constants.
      if (cache != nullptr && cache->globals == s.memo->globals) {
        v = cache->global;
      } else {
        v = FindVar(s.ScriptVars, head);
        if (cache != nullptr) {
          cache->global = v;
          cache->globals = s.memo->globals;
        }
      }
    }
    if (v != nullptr) {
      s.LastVar = v;
      // In object and player variables sval holds the member path, not a value: "hero.x" stores
      // "x" before LoadValue reads that member. A name without a dot stores an empty path, which
      // clears the one from an earlier use.
      if (v->vtype == kind_obj || v->vtype == kind_player) v->sval.assign(path);
      return LoadValue(g, v);
    }
    for (const NamedConstant& c : Constants) {
      if (SameWord(c.name, head)) {
        s.IntResult = c.value;
        return kind_int;
      }
    }
    for (const ComputedName& c : Computed) {
      if (SameWord(c.name, head)) return c.read(g);
    }
  }
  Raise(g, Msg::Unrecognised, head);
}

// Puts the value in the register of its kind and returns that kind. Strings are only borrowed, and
// for objects and players the result is whatever the member reader returns.
int LoadValue(Game& g, TArgData* v) {
  Script& s = g.script;
  switch (v->vtype) {
    case kind_int:
      s.IntResult = v->ival;
      return kind_int;
    case kind_str:
      StrResultFromVar(s, v);
      return kind_str;
    case kind_real:
      s.RealResult = v->rval;
      return kind_real;
    case kind_obj:
      return ReadObjectMember(g, *v);
    case kind_player:
      return ReadPlayerMember(g, *v);
    default:
      return v->vtype;  // holds no usable value
  }
}

// At ";" or "]" no value follows, so the variable is just read. Otherwise its own type picks the
// expression reader, and the stored value is loaded back so that the assignment has a result. A
// null variable returns before any script text is consumed.
int AssignVar(Game& g, TArgData* v) {
  if (v == nullptr) return kind_none;
  const char c = Current(g.script);
  if (c == ';' || c == ']') return LoadValue(g, v);
  // A bracket call inside the value may release the variable; then the value
  // is read and dropped.
  const VarPin pin(v);
  switch (v->vtype) {
    case kind_int: {
      const int64_t value = ReadIntExpr(g);
      if (pin.Alive()) v->ival = value;
      break;
    }
    case kind_str: {
      std::string value = ReadString(g);
      if (pin.Alive()) v->sval = std::move(value);
      break;
    }
    case kind_real: {
      const long double value = ReadRealExpr(g);
      if (pin.Alive()) v->rval = value;
      break;
    }
    case kind_obj:
      WriteObjectMember(g, *v);
      break;
    case kind_player:
      WritePlayerMember(g, *v);
      break;
    default:
      break;
  }
  // A released slot may already belong to another variable, so it must not be loaded.
  if (!pin.Alive()) return kind_none;
  return LoadValue(g, v);
}

// Names and generations stay where they are, so each name keeps its slot and only the contents
// trade places. Both texts are settled first because the swap would change what a borrowed
// register shows.
void SwapVars(Script& s, TArgData* a, TArgData* b) {
  if (a == nullptr || b == nullptr) return;
  BeforeStringChange(s, a);
  BeforeStringChange(s, b);
  std::swap(a->vtype, b->vtype);
  std::swap(a->ival, b->ival);
  std::swap(a->sval, b->sval);
  std::swap(a->rval, b->rval);
  std::swap(a->ref, b->ref);
}

// ---- Conversions ------------------------------------------------------------

int64_t TextToInt(std::string_view text) {
  // Text that is no valid number gives 0 throughout, so the caller cannot tell it from a real
  // zero.
  if (text.empty()) return 0;
  uint64_t value = 0;
  if (text[0] == '$') {
    // "$" and at most 16 digits fill 64 bits without overflow. "$1F" gives 1 * 16 + 15 = 31, and
    // sixteen F digits give -1 through the signed cast.
    if (text.size() < 2 || text.size() > 17) return 0;
    for (size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return 0;
      }
      value = value * 16 + static_cast<uint64_t>(d);
    }
    return static_cast<int64_t>(value);
  }
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return 0;
  // The negative range reaches one further: 2^63 against 2^63 - 1.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return 0;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so value never passes the limit. For 9223372036854775808 the last
    // step has value 922337203685477580 and d = 8: the positive bound is ...579, so the result is
    // 0, while with a minus sign the bound is ...580 and it fits.
    if (value > (limit - d) / 10) return 0;
    value = value * 10 + d;
  }
  // Negating as unsigned keeps 2^63 from overflowing a signed type.
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// Checks the form by hand before converting, because from_chars alone would also take "inf" and
// "nan". "-1.5e2" is converted from "1.5e2" to 150 and then negated; malformed or out-of-range
// text gives 0.
long double TextToReal(std::string_view text) {
  // [sign] digits [. digits] [e [sign] digits], at least one mantissa digit.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t start = i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the dot are counted together, so "5." and ".5" pass and "." does not.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return 0;
  }
  if (i != text.size()) return 0;
  long double value = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return 0;
  return negative ? -value : value;
}

// The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
// buffer. It writes no terminator, hence the end pointer.
void AppendInt(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string IntToText(int64_t value) {
  std::string out;
  AppendInt(out, value);
  return out;
}

long double CheckReal(Game& g, long double value) {
  if (std::isnan(value)) Raise(g, Msg::InvalidReal);
  if (std::isinf(value)) Raise(g, Msg::RealOverflow);
  return value;
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is
// odd, so the result is -2. Infinities return early because x - f would be NaN.
long double RoundHalfEven(long double x) {
  if (!std::isfinite(x)) return x;
  const long double f = std::floor(x);
  const long double d = x - f;
  if (d > 0.5L) return f + 1;
  if (d < 0.5L) return f;
  return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

int64_t RealToInt(Game& g, long double x) {
  constexpr long double limit = 9223372036854775808.0L;  // 2^63
  // Written as a negated test so that NaN raises too; casting a value outside the range would be
  // undefined. The cast then drops the fraction: -2.7 becomes -2.
  if (!(x >= -limit && x < limit)) Raise(g, Msg::IntRange);
  return static_cast<int64_t>(x);
}

void CheckLength(Game& g, size_t length) {
  if (length > g.script.maxStringLength) Raise(g, Msg::StringTooLong);
}

// ---- References -------------------------------------------------------------

ScriptRef RefToObject(ObjRef obj) {
  ScriptRef r;
  // No object gives the default reference, the same value that "null" and "nil" read as.
  if (!obj.IsNone()) {
    r.kind = kind_obj;
    r.obj = obj;
  }
  return r;
}

// Keeps slot and serial instead of the pointer, so LivePlayer can later check them against the
// current players. A player not in the list gives the default reference.
ScriptRef RefToPlayer(Game& g, const TPlayer* p) {
  ScriptRef r;
  if (p == nullptr) return r;
  for (size_t slot = 0; slot < g.Players.size(); ++slot) {
    if (g.Players[slot].get() == p) {
      r.kind = kind_player;
      r.slot = static_cast<int32_t>(slot);
      r.serial = p->serial;
      break;
    }
  }
  return r;
}

TMazeObject* LiveObject(Game& g, const ScriptRef& r) {
  return r.kind == kind_obj ? g.objects.Get(r.obj) : nullptr;
}

TPlayer* LivePlayer(Game& g, const ScriptRef& r) {
  if (r.kind != kind_player) return nullptr;
  TPlayer* p = FindPlayer(g, r.slot);
  // The serial tells players apart when a slot is taken over: a reference with serial 7 gives null
  // once serial 9 sits there.
  return p != nullptr && p->serial == r.serial ? p : nullptr;
}

// o.player is only compared with the current players and never dereferenced, so a pointer to one
// no longer listed gives null.
TPlayer* PlayerOfObject(Game& g, const TMazeObject& o) {
  if (o.player == nullptr) return nullptr;
  for (const auto& p : g.Players) {
    if (p.get() == o.player) return p.get();
  }
  return nullptr;
}

}  // namespace quorvex::script
