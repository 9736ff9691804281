// The readers: each advances the reading position one character at a time,
// classifies the character by its own table and leaves the position on the
// character that ended it. A "[" anywhere in an argument runs one statement
// (a bracket call) and takes its result as a value.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "core/script/interpreter.h"
#include "core/script/memo.h"

namespace quorvex::script {

namespace {

// A set of characters, built at compile time from a string of its members.
// One flag a character: a test is a single load, which saves the shifts and
// masks of a bit set for each of the several tests every character meets.
class CharSet {
 public:
  constexpr CharSet(std::string_view members, bool withBlanks = false) {
    for (char c : members) Add(c);
    if (withBlanks) {
      for (char c : {'\0', '\x08', '\x0A', '\x0D', ' '}) Add(c);
    }
  }
  constexpr bool Has(char c) const { return flags_[static_cast<unsigned char>(c)]; }
  // The characters in none of the sets, neither blank nor "/".
  static constexpr CharSet NoneOf(std::initializer_list<CharSet> sets) {
    CharSet out("/", true);
    for (const CharSet& set : sets) {
      for (size_t i = 0; i < out.flags_.size(); ++i) out.flags_[i] = out.flags_[i] || set.flags_[i];
    }
    for (bool& flag : out.flags_) flag = !flag;
    return out;
  }

 private:
  constexpr void Add(char c) { flags_[static_cast<unsigned char>(c)] = true; }
  std::array<bool, 256> flags_{};
};

// ---- The reader tables --------------------------------------------------------
// A character that a reader's table does not list is part of its current word.

// ReadName: separators are skipped before the name and end it after.
// Special: '"' embeds a string, '[' a bracket call, '/' a comment.
constexpr CharSet NameSeparators("#$%&')*+,-;<=>\\]^{|}~", true);

// ReadIntExpr: blanks are skipped everywhere, even inside a word.
constexpr CharSet IntWordEnds("#%&')*+,-:;<=>\\]^|}~");
constexpr CharSet IntTerminators("#'),;]}");
constexpr CharSet IntOperators("%&*+-:<=>\\^|~");
constexpr CharSet IntOperandStarts("!$([0123456789");
// The characters that only add to the current word.
constexpr CharSet IntWordChars =
    CharSet::NoneOf({IntWordEnds, IntTerminators, IntOperators, IntOperandStarts});

// ReadRealExpr: blanks are skipped everywhere.
constexpr CharSet RealWordEnds("#')*+,-:;<=>]^}");
constexpr CharSet RealTerminators(",#');]}");
constexpr CharSet RealOperators("*+-:<=>^");
constexpr CharSet RealOperandStarts("$%&(.[\\|~0123456789");
constexpr CharSet RealWordChars =
    CharSet::NoneOf({RealWordEnds, RealTerminators, RealOperators, RealOperandStarts});

// ReadString: "'" opens a quoted literal, "(" appends integer text, "#" a
// character by code, "[" a bracket call; ")" "+" and blanks are skipped.
constexpr CharSet StringWordEnds("\"#'(+,;[]", true);
constexpr CharSet StringTerminators("\",;]}");

// ReadRef.
constexpr CharSet RefWordEnds(",;[]", true);
constexpr CharSet RefTerminators(",;]}");

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds c, the character consumed last, to a word.
void AddConsumed(const Script& s, WordBuffer& word, char c) {
  word.Add(s.RunText, static_cast<size_t>(s.ScriptPos) - 1, c);
}

// ---- Bracket calls and the conversions of their results -----------------------

// At "[": runs the statement inside; ScriptPos ends on its "]".
// What the statement does is not the text's alone: a reading that runs one
// is not remembered.
int BracketCall(Game& g) {
  ++g.script.memo->brackets;
  return ExecStatement(g, g.script.ScratchFlag);
}

// The word as a stretch of the text, for a step; false when it is not one.
bool WordSpan(const WordBuffer& word, TextSpan& span) {
  if (!word.InText()) return false;
  span = {static_cast<uint32_t>(word.Begin()), static_cast<uint32_t>(word.Size())};
  return true;
}

int64_t IntFromBracket(Game& g) {
  Script& s = g.script;
  switch (BracketCall(g)) {
    case kind_int: return s.IntResult;
    case kind_str: return TextToInt(StrResultView(s));
    default: Raise(g, Msg::BadInt, s.CurrentCommand);
  }
}

long double RealFromBracket(Game& g) {
  Script& s = g.script;
  switch (BracketCall(g)) {
    case kind_int: return static_cast<long double>(s.IntResult);
    case kind_str: return TextToReal(StrResultView(s));
    case kind_real: return s.RealResult;
    default: Raise(g, Msg::BadReal, s.CurrentCommand);
  }
}

void AppendBracketToString(Game& g, std::string& out) {
  Script& s = g.script;
  switch (BracketCall(g)) {
    case kind_int: AppendInt(out, s.IntResult); break;
    case kind_str: out += StrResultView(s); break;
    default: Raise(g, Msg::BadString, s.CurrentCommand);
  }
  CheckLength(g, out.size());
}

void AppendBracketToName(Game& g, WordBuffer& name) {
  Script& s = g.script;
  name.Own();
  switch (BracketCall(g)) {
    case kind_int: {
      std::string digits;
      AppendInt(digits, s.IntResult);
      name.Append(digits);
      break;
    }
    case kind_str: name.Append(StrResultView(s)); break;
    default: Raise(g, Msg::BadArgument);
  }
  CheckLength(g, name.Size());
}

ScriptRef RefFromBracket(Game& g, int expectedKind) {
  Script& s = g.script;
  const int kind = BracketCall(g);
  if (kind == expectedKind) return s.RefResult.kind == expectedKind ? s.RefResult : ScriptRef{};
  if (kind == kind_none && s.RefResult.IsNull()) return ScriptRef{};
  Raise(g, Msg::BadRef, s.CurrentCommand);
}

// ---- Words --------------------------------------------------------------------

int64_t IntFromWord(Game& g, std::string_view word, NameCache* cache = nullptr) {
  Script& s = g.script;
  switch (ResolveIdentifier(g, word, cache)) {
    case kind_int: return s.IntResult;
    case kind_str: return TextToInt(StrResultView(s));
    default: return 0;
  }
}

long double RealFromWord(Game& g, std::string_view word) {
  Script& s = g.script;
  switch (ResolveIdentifier(g, word)) {
    case kind_int: return static_cast<long double>(s.IntResult);
    case kind_str: return TextToReal(StrResultView(s));
    case kind_real: return s.RealResult;
    default: return 0;
  }
}

// Makes room for `more` characters, and a few more for what usually follows
// a string read into another (a number, a separator).
void MakeRoom(std::string& out, size_t more) {
  const size_t needed = out.size() + more;
  if (needed > out.capacity()) out.reserve(std::max(needed + 32, 2 * out.capacity()));
}

void AppendWordToString(Game& g, std::string& out, std::string_view word, NameCache* cache = nullptr) {
  Script& s = g.script;
  switch (ResolveIdentifier(g, word, cache)) {
    case kind_int: AppendInt(out, s.IntResult); break;
    case kind_str: {
      const std::string_view text = StrResultView(s);
      MakeRoom(out, text.size());
      out += text;
      break;
    }
    default: break;  // reals, references and nothing add nothing
  }
  CheckLength(g, out.size());
}

// Moves past the character an operand stopped on; at the end of the text the
// operand ends and ScriptPos rests just past it.
bool StepOperand(Script& s) {
  if (s.ScriptPos >= TextLength(s)) {
    s.ScriptPos = TextLength(s) + 1;
    return false;
  }
  ++s.ScriptPos;
  return true;
}

// ---- Integer expressions --------------------------------------------------------

int64_t ApplyInt(Game& g, char op, int64_t a, int64_t b) {
  const auto ua = static_cast<uint64_t>(a);
  const auto ub = static_cast<uint64_t>(b);
  switch (op) {
    case '+': return static_cast<int64_t>(ua + ub);
    case '-': return static_cast<int64_t>(ua - ub);
    case '*': return static_cast<int64_t>(ua * ub);
    case ':':
      if (b == 0) Raise(g, Msg::DivisionByZero);
      if (b == -1) return static_cast<int64_t>(0 - ua);  // the minimum wraps
      return a / b;
    case '%':
      if (b == 0) Raise(g, Msg::DivisionByZero);
      if (b == -1) return 0;
      return a % b;
    case '&': return a & b;
    case '|': return a | b;
    case '\\': return a ^ b;
    case '<': {
      const unsigned n = static_cast<unsigned>(ub & 0xFF);
      return n >= 64 ? 0 : static_cast<int64_t>(ua << n);
    }
    case '>': {
      const unsigned n = static_cast<unsigned>(ub & 0xFF);
      return n >= 64 ? 0 : static_cast<int64_t>(ua >> n);
    }
    case '=': return a == b ? 1 : 0;
    case '^': return a > b ? 1 : 0;
    case '~': return a < b ? 1 : 0;
    default: return a;
  }
}

// Starts at the character at ScriptPos; leaves ScriptPos on the first
// character that is not part of the operand. `literal` is cleared when the
// operand holds an expression or a bracket call.
int64_t ReadIntOperand(Game& g, bool& literal) {
  Script& s = g.script;
  uint64_t value = 0;
  bool hex = false;
  for (;;) {
    const char c = Current(s);
    if (IsDigit(c)) {
      value = value * (hex ? 16 : 10) + static_cast<uint64_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + static_cast<uint64_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      value = value * 16 + static_cast<uint64_t>(c - 'a' + 10);
    } else if (c == '$') {
      hex = true;
    } else if (c == '!') {
      value = ~value;
    } else if (c == '(') {
      literal = false;
      value = static_cast<uint64_t>(ReadIntExpr(g));
    } else if (c == '[') {
      literal = false;
      value = static_cast<uint64_t>(IntFromBracket(g));
    } else {
      break;
    }
    if (!StepOperand(s)) break;
  }
  return static_cast<int64_t>(value);
}

// ---- Real expressions -----------------------------------------------------------

long double ApplyReal(Game& g, char op, long double a, long double b) {
  CheckReal(g, b);
  long double r;
  switch (op) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    case ':':
      if (b == 0) Raise(g, Msg::DivisionByZero);
      r = a / b;
      break;
    case '<': r = a < b ? 1 : 0; break;
    case '=': r = a == b ? 1 : 0; break;
    case '>': r = a > b ? 1 : 0; break;
    case '^': r = std::pow(a, b); break;
    default: r = a; break;
  }
  return CheckReal(g, r);
}

long double ReadRealOperand(Game& g) {
  Script& s = g.script;
  long double value = 0;
  long double scale = 1;
  bool fraction = false;
  for (;;) {
    const char c = Current(s);
    if (IsDigit(c)) {
      if (fraction) {
        scale *= 10;
        value += static_cast<long double>(c - '0') / scale;
      } else {
        value = value * 10 + static_cast<long double>(c - '0');
      }
    } else if (c == '.') {
      fraction = true;
    } else if (c == '$') {
      value = CheckReal(g, std::sin(CheckReal(g, value)));
    } else if (c == '&') {
      value = CheckReal(g, std::cos(CheckReal(g, value)));
    } else if (c == '%') {
      value = std::fabs(value);
    } else if (c == '\\') {
      if (value < 0) Raise(g, Msg::InvalidReal);
      value = std::sqrt(value);
    } else if (c == '|') {
      value = std::trunc(value);
    } else if (c == '~') {
      value = RoundHalfEven(value);
    } else if (c == '(') {
      value = ReadRealExpr(g);
    } else if (c == '[') {
      value = RealFromBracket(g);
    } else {
      break;
    }
    if (!StepOperand(s)) break;
  }
  return value;
}

}  // namespace

void SkipComment(Game& g) {
  Script& s = g.script;
  const int32_t length = TextLength(s);
  while (s.ScriptPos <= length && At(s, s.ScriptPos) != '\r') ++s.ScriptPos;
}

namespace {

// ReadName from the characters, from ScriptPos = start on (kept apart, as
// ReadStatement is).
[[gnu::noinline]] int ReadNameText(Game& g, bool nameOnly, int32_t start) {
  Script& s = g.script;
  Memo& m = *s.memo;
  const uint64_t brackets = m.brackets;
  WordBuffer word;
  for (;;) {
    const char c = Advance(g);
    if (NameSeparators.Has(c)) {
      if (word.Empty()) continue;
      break;
    }
    switch (c) {
      case '"':
        word.Own();
        word.Append(ReadString(g));
        break;
      case '[': AppendBracketToName(g, word); break;
      case '/': SkipComment(g); break;
      default: AddConsumed(s, word, c); break;
    }
  }
  // LastName is read only by a function header and by a loop whose counter
  // names no variable: keeping it for those alone saves a copy of every name.
  if (nameOnly) {
    s.LastName = word.View();
    return kind_none;
  }
  const int32_t lookup = s.ScriptPos;
  const int kind = ResolveIdentifier(g, word.View());
  if (s.LastVar == nullptr) s.LastName = word.View();
  for (;;) {
    const char c = Current(s);
    if (IsBlank(c)) {
      Advance(g);
    } else if (c == '/') {
      SkipComment(g);
      Advance(g);
    } else {
      break;
    }
  }
  TextSpan span;
  if (m.brackets == brackets && WordSpan(word, span) && MayLearn(m, s, start, s.ScriptPos)) {
    MemoPool& pool = PoolFor(m, s.ScriptPos);
    pool.names.push_back({span, lookup, s.ScriptPos, {}});
    Learnt(m, Memo::Names, start, pool, pool.names.size() - 1, s.RunText.size());
  }
  return kind;
}

}  // namespace

int ReadName(Game& g, bool nameOnly) {
  Script& s = g.script;
  s.LastName.clear();
  const int32_t start = s.ScriptPos;
  uint32_t index = 0;
  if (MemoPool* pool = nameOnly ? nullptr : FindEntry(*s.memo, Memo::Names, start, index)) {
    // Looking a name up learns nothing, so the entry stays where it is.
    NameMemo& known = pool->names[index];
    const std::string_view name = SpanText(s, known.name);
    const int32_t end = known.end;
    s.ScriptPos = known.lookup;
    const int kind = ResolveIdentifier(g, name, &known.cache);
    if (s.LastVar == nullptr) s.LastName = name;
    s.ScriptPos = end;
    return kind;
  }
  return ReadNameText(g, nameOnly, start);
}

// No precedence: operators apply strictly left to right, and the pending
// operator stays in force until another operator character comes, so two
// operands in a row repeat it («2*3 4» is 24).
namespace {

// The integer expression from ScriptPos on, with `acc` and `op` read so far.
// afterOperand: an operand has just been read and applied, ScriptPos is on
// the character that ended it.
int64_t ReadIntRest(Game& g, int64_t acc, char op, bool afterOperand, StepRecorder& steps, int32_t start) {
  Script& s = g.script;
  WordBuffer word;
  for (;;) {
    char c;
    if (afterOperand) {
      afterOperand = false;
      c = Current(s);
    } else {
      c = Advance(g);
      // Most characters only add to a name: one test instead of six.
      if (IntWordChars.Has(c)) {
        AddConsumed(s, word, c);
        continue;
      }
      if (word.Empty() && IntOperandStarts.Has(c)) {
        const int32_t from = s.ScriptPos;
        bool literal = true;
        const int64_t value = ReadIntOperand(g, literal);
        if (literal) {
          steps.Add({StepKind::Number, op, s.ScriptPos, {}, value, 0, {}});
        } else {
          steps.Add({StepKind::Operand, op, from, {}, 0, s.ScriptPos, {}});
          steps.Accept();
        }
        acc = ApplyInt(g, op, acc, value);
        c = Current(s);
      }
    }
    if (!word.Empty() && IntWordEnds.Has(c)) {
      TextSpan span;
      if (!WordSpan(word, span)) steps.Refuse();
      steps.Add({StepKind::Name, op, s.ScriptPos, span, 0, 0, {}});
      const int64_t value = IntFromWord(g, word.View());
      word.Clear();
      acc = ApplyInt(g, op, acc, value);
    }
    if (IsBlank(c)) continue;
    if (c == '/') {
      SkipComment(g);
      continue;
    }
    if (IntTerminators.Has(c)) {
      steps.Learn(s, Memo::IntExprs, start, s.ScriptPos);
      return acc;
    }
    if (IntOperators.Has(c)) {
      op = c;
      continue;
    }
    AddConsumed(s, word, c);
  }
}

}  // namespace

int64_t ReadIntExpr(Game& g) {
  DepthGuard guard(g);
  Script& s = g.script;
  Memo& m = *s.memo;
  const int32_t start = s.ScriptPos;
  uint32_t index = 0;
  if (MemoPool* pool = FindEntry(m, Memo::IntExprs, start, index)) {
    const ExprMemo known = pool->exprs[index];
    int64_t acc = 0;
    for (uint32_t k = 0; k < known.count; ++k) {
      // An operand may learn, which moves the steps; looking a name up does not.
      Step& step = pool->steps[known.first + k];
      const char op = step.op;
      s.ScriptPos = step.pos;
      switch (step.kind) {
        case StepKind::Name:
          acc = ApplyInt(g, op, acc, IntFromWord(g, SpanText(s, step.text), &step.cache));
          break;
        case StepKind::Operand: {
          const int32_t end = step.end;
          bool literal = true;
          acc = ApplyInt(g, op, acc, ReadIntOperand(g, literal));
          if (s.ScriptPos != end) {
            // A bracket call ended elsewhere this time: the rest is read
            // from the characters, and not learnt.
            StepRecorder none(m);
            none.Refuse();
            return ReadIntRest(g, acc, op, true, none, start);
          }
          break;
        }
        default: acc = ApplyInt(g, op, acc, step.number); break;
      }
    }
    s.ScriptPos = known.end;
    return acc;
  }
  StepRecorder steps(m);
  return ReadIntRest(g, 0, '+', false, steps, start);
}

long double ReadRealExpr(Game& g) {
  DepthGuard guard(g);
  Script& s = g.script;
  long double acc = 0;
  char op = '+';
  WordBuffer word;
  for (;;) {
    char c = Advance(g);
    // Most characters only add to a name: one test instead of six.
    if (RealWordChars.Has(c)) {
      AddConsumed(s, word, c);
      continue;
    }
    if (word.Empty() && RealOperandStarts.Has(c)) {
      acc = ApplyReal(g, op, acc, ReadRealOperand(g));
      c = Current(s);
    }
    if (!word.Empty() && RealWordEnds.Has(c)) {
      const long double value = RealFromWord(g, word.View());
      word.Clear();
      acc = ApplyReal(g, op, acc, value);
    }
    if (IsBlank(c)) continue;
    if (c == '/') {
      SkipComment(g);
      continue;
    }
    if (RealTerminators.Has(c)) return acc;
    if (RealOperators.Has(c)) {
      op = c;
      continue;
    }
    AddConsumed(s, word, c);
  }
}

// A bare word in a string is a name («'x'» is the letter x, «x» the value of
// the variable x).
std::string ReadString(Game& g) {
  Script& s = g.script;
  Memo& m = *s.memo;
  const int32_t start = s.ScriptPos;
  std::string result;
  uint32_t index = 0;
  if (MemoPool* pool = FindEntry(m, Memo::Strings, start, index)) {
    const ExprMemo known = pool->exprs[index];
    for (uint32_t k = 0; k < known.count; ++k) {
      // A nested expression may learn, which moves the steps; looking a name up does not.
      Step& step = pool->steps[known.first + k];
      s.ScriptPos = step.pos;
      switch (step.kind) {
        case StepKind::Quoted: result += SpanText(s, step.text); break;
        case StepKind::Name: AppendWordToString(g, result, SpanText(s, step.text), &step.cache); break;
        case StepKind::IntText: AppendInt(result, ReadIntExpr(g)); break;
        case StepKind::CharCode: result += static_cast<char>(ReadIntExpr(g) & 0xFF); break;
        case StepKind::Number:
        case StepKind::Operand: break;
      }
    }
    s.ScriptPos = known.end;
    return result;
  }
  StepRecorder steps(m);
  WordBuffer word;
  bool quoted = false;
  Step literal{StepKind::Quoted, '+', 0, {}, 0, 0, {}};
  for (;;) {
    const char c = Advance(g);
    if (quoted) {
      // A doubled "''" ends and reopens the literal: a quote is written #39.
      if (c == '\'') {
        quoted = false;
        if (literal.text.size > 0) steps.Add(literal);
      } else {
        result += c;
        ++literal.text.size;
      }
      continue;
    }
    if (!word.Empty() && StringWordEnds.Has(c)) {
      TextSpan span;
      if (!WordSpan(word, span)) steps.Refuse();
      steps.Add({StepKind::Name, '+', s.ScriptPos, span, 0, 0, {}});
      AppendWordToString(g, result, word.View());
      word.Clear();
    }
    if (IsBlank(c) || c == ')' || c == '+') continue;
    if (StringTerminators.Has(c)) {
      steps.Learn(s, Memo::Strings, start, s.ScriptPos);
      return result;
    }
    switch (c) {
      case '\'':
        quoted = true;
        literal.text = {static_cast<uint32_t>(s.ScriptPos), 0};
        break;
      case '(':
        steps.Add({StepKind::IntText, '+', s.ScriptPos, {}, 0, 0, {}});
        AppendInt(result, ReadIntExpr(g));
        break;
      case '#':
        steps.Add({StepKind::CharCode, '+', s.ScriptPos, {}, 0, 0, {}});
        result += static_cast<char>(ReadIntExpr(g) & 0xFF);
        // The character that ended the number is read again («#13#10»).
        --s.ScriptPos;
        break;
      case '[':
        AppendBracketToString(g, result);
        break;
      case '/':
        SkipComment(g);
        break;
      default:
        AddConsumed(s, word, c);
        break;
    }
  }
}

// Words of another kind than the expected one leave the result as it was,
// so «null», «nil» and any other word give the null reference.
ScriptRef ReadRef(Game& g, int expectedKind) {
  Script& s = g.script;
  ScriptRef result;
  WordBuffer word;
  for (;;) {
    const char c = Advance(g);
    if (!word.Empty() && RefWordEnds.Has(c)) {
      if (ResolveIdentifier(g, word.View()) == expectedKind) {
        result = s.RefResult.kind == expectedKind ? s.RefResult : ScriptRef{};
      }
      word.Clear();
    }
    if (IsBlank(c)) continue;
    if (c == '/') {
      SkipComment(g);
      continue;
    }
    if (RefTerminators.Has(c)) return result;
    if (c == '[') {
      result = RefFromBracket(g, expectedKind);
      continue;
    }
    AddConsumed(s, word, c);
  }
}

void SkipValueText(Game& g) {
  int depth = 0;
  bool quoted = false;
  for (;;) {
    const char c = Advance(g);
    if (quoted) {
      if (c == '\'') quoted = false;
      continue;
    }
    switch (c) {
      case '\'': quoted = true; break;
      case '/': SkipComment(g); break;
      case '[':
      case '{':
      case '(':
        ++depth;
        break;
      case ')':
        if (depth > 0) --depth;
        break;
      case ']':
      case '}':
        if (depth == 0) return;
        --depth;
        break;
      case ',':
      case ';':
        if (depth == 0) return;
        break;
      default: break;
    }
  }
}

}  // namespace quorvex::script
