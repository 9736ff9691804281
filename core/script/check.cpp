#include "core/script/check.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "core/script/interpreter.h"
#include "core/script/words.h"
#include "core/world/text.h"

namespace quorvex {
namespace {

// Blanks: 0, 8, 10, 13 and 32. TAB (9) is an ordinary character.
bool IsBlank(char c) { return c == 0 || c == 8 || c == 10 || c == 13 || c == 32; }

// What a statement word makes the checker read after it.
enum class Keyword { None, Other, Call, Bare, Condition, Body, Loop, Declare, Mov };

// The words of the language as the interpreter has them; those whose
// arguments hold a statement or a declaration are read by the form the
// interpreter's table gives them.
Keyword FindKeyword(std::string_view word) {
  const script::Word* w = script::FindKeyword(word);
  if (w == nullptr) return Keyword::None;
  switch (w->form) {
    case script::Form::Call: return Keyword::Call;
    case script::Form::Bare: return Keyword::Bare;
    case script::Form::Guard: return Keyword::Condition;
    case script::Form::Prefix: return Keyword::Body;
    case script::Form::Loop: return Keyword::Loop;
    case script::Form::Declare: return Keyword::Declare;
    case script::Form::Assign: return Keyword::Mov;
    case script::Form::Block:  // "{" is read before the word
    case script::Form::Arguments: return Keyword::Other;
  }
  return Keyword::Other;
}

const std::string& Text(const char* utf8) {
  // The few messages below, converted once each.
  static std::map<const char*, std::string> converted;
  auto it = converted.find(utf8);
  if (it == converted.end()) it = converted.emplace(utf8, Cp1251FromUtf8(utf8)).first;
  return it->second;
}

// A statement word ends at a blank, ";", "]", "@" or ",": the same stops the
// interpreter's statement reader has.
bool IsWordStop(char c) { return IsBlank(c) || c == ';' || c == ']' || c == '@' || c == ','; }

// What ends a function header's name; blanks too.
bool IsNameSeparator(char c) {
  return IsBlank(c) || std::string_view("#$%&')*+,-;<=>\\]^{|}~").find(c) != std::string_view::npos;
}

// Characters that never belong to a name in an argument: operators,
// brackets, quotes and the rest. A TAB is an ordinary character to the
// interpreter, so it stays inside a word here too.
bool IsNameChar(char c) {
  return !IsBlank(c) && std::string_view("!\"#$%&'()*+,-/:;<=>[\\]^{|}~@").find(c) == std::string_view::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A name a statement reads, to be looked up once every declaration is known.
struct Use {
  int command;
  std::string function;
  int position;
  std::string name;  // the part before the first "."
};

// One argument of a statement, as far as the checker needs it.
struct Arg {
  std::string word;        // its first name, if any
  std::string literal;     // its quoted text, when that is all it holds
  size_t literalAt = 0;    // 0-based offset of that text
  bool onlyLiteral = false;
};

struct Findings {
  std::map<std::string, int, std::less<>> functions;  // name: how many arguments it reads
  bool functionsKnown = true;  // false: a header builds its name at run time
  std::set<std::string, std::less<>> declared;
  bool namesKnown = true;  // false: a global or local builds its name at run time
  std::vector<Use> uses;
  std::vector<ScriptProblem> problems;
};

// Reads one section of a text (a function body, the start section or a
// command) from `pos` up to `end`, where the next "@" begins.
class Reader {
 public:
  Reader(const std::string& text, size_t pos, size_t end, int command, std::string function, Findings& out)
      : t_(text), i_(pos), end_(end), command_(command), function_(std::move(function)), out_(out) {}

  void Section() {
    for (;;) {
      const Ended e = Statement();
      if (e == Ended::Section) return;
      if (e == Ended::Close) Problem(i_ - 1, Text("Лишняя закрывающаяся скобка \"}\""));
    }
  }

 private:
  enum class Ended { Normal, Close, Section };
  static constexpr int MaxDepth = 1000;

  bool AtEnd() const { return i_ >= end_; }
  char Peek() const { return AtEnd() ? '\0' : t_[i_]; }

  void Problem(size_t at, const std::string& message) {
    out_.problems.push_back({command_, function_, static_cast<int>(at) + 1, message});
  }

  // From "/" to the CR of its line, as the interpreter reads a comment.
  void SkipComment() {
    while (!AtEnd() && t_[i_] != '\r') ++i_;
  }

  // One statement: its word, then what that word reads. Separators before it
  // (blanks, ";" and a "]" the statement reader passes over) are skipped.
  Ended Statement() {
    // The checker reads on the editor's own stack: a nesting no author
    // writes ends the reading of its section instead of the program.
    struct Depth {
      int& d;
      explicit Depth(int& depth) : d(depth) { ++d; }
      ~Depth() { --d; }
    } depth(depth_);
    if (depth_ > MaxDepth) {
      if (!tooDeep_) Problem(i_, Text("Слишком глубокая вложенность"));
      tooDeep_ = true;
      i_ = end_;
      return Ended::Section;
    }
    for (;;) {
      if (AtEnd()) return Ended::Section;
      const char c = t_[i_];
      if (c == ',') {
        // The run stops here: the rest of the statement is never read.
        Problem(i_, Text("Вместо \";\" или \"]\" обнаружено \",\""));
        ++i_;
        SkipRest();
      } else if (c == '/') {
        SkipComment();
      } else if (IsBlank(c) || c == ';') {
        ++i_;
      } else if (c == ']') {
        if (brackets_ == 0) Problem(i_, Text("Лишняя закрывающаяся скобка \"]\""));
        if (brackets_ > 0) return Ended::Normal;  // the bracket call it closes reads it
        ++i_;
      } else {
        break;
      }
    }
    const size_t start = i_;
    if (t_[i_] == '}') {
      ++i_;
      return Ended::Close;
    }
    if (t_[i_] == '{') {
      ++i_;
      Block(start);
      return Ended::Normal;
    }
    while (!AtEnd() && !IsWordStop(t_[i_])) ++i_;
    return Dispatch(t_.substr(start, i_ - start), start);
  }

  // Moves past the rest of a statement that is never read: up to a ";" at
  // bracket depth 0 (read), or a "]" or "}" that closes what holds it (left).
  void SkipRest() {
    int depth = 0;
    while (!AtEnd()) {
      const char c = t_[i_];
      if (c == '\'') {
        ++i_;
        while (!AtEnd() && t_[i_] != '\'') ++i_;
      } else if (c == '/') {
        SkipComment();
        continue;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        if (depth == 0) return;
        --depth;
      } else if (c == ';' && depth == 0) {
        ++i_;
        return;
      }
      ++i_;
    }
  }

  void Block(size_t open) {
    for (;;) {
      const size_t before = i_;
      const Ended e = Statement();
      if (e == Ended::Close) return;
      // A "]" inside the block closes the bracket call around it: the block
      // never got its "}".
      if (e == Ended::Section || i_ == before) {
        if (!tooDeep_) Problem(open, Text("Скобка \"{\" не закрыта"));
        return;
      }
    }
  }

  Ended Dispatch(std::string word, size_t at) {
    Keyword kw = FindKeyword(word);
    // «call 'beep', 3;» is «beep 3;»; a name built at run time is not checked.
    while (kw == Keyword::Call) {
      std::vector<Arg> args;
      const char stop = Scan(true, &args, 1);
      if (args.empty() || !args[0].onlyLiteral) return Ended::Normal;
      word = args[0].literal;
      at = args[0].literalAt;
      kw = FindKeyword(word);
      // «call 'f';» names its function and has no arguments left to read.
      if (stop != ',') {
        if (kw == Keyword::None && out_.functionsKnown && out_.functions.count(word) == 0) {
          Problem(at, Text("Недопустимая команда: ") + word);
        }
        return Ended::Normal;
      }
    }
    switch (kw) {
      case Keyword::Call:  // cannot be left by the loop above
      case Keyword::Bare:
        return Ended::Normal;
      case Keyword::Condition: {
        // The condition, then the statement it guards.
        const char stop = Scan(true, nullptr, 1);
        if (stop == ']' || stop == '}' || stop == '\0') return Ended::Normal;
        return Statement();
      }
      case Keyword::Body:
        return Statement();
      case Keyword::Loop: {
        // The counter, the first and the last value, then the body.
        for (int k = 0; k < 3; ++k) {
          const char stop = Scan(true, nullptr, 1);
          if (stop != ',') return Ended::Normal;
        }
        return Statement();
      }
      case Keyword::Declare: {
        std::vector<Arg> args;
        Scan(false, &args);
        if (args.size() >= 2 && args[1].onlyLiteral) {
          out_.declared.insert(args[1].literal);
        } else {
          out_.namesKnown = false;
        }
        return Ended::Normal;
      }
      case Keyword::Mov: {
        std::vector<Arg> args;
        Scan(false, &args);
        // A command text put into an object or a player is read as one.
        if (args.size() >= 2 && args[1].onlyLiteral && IsCommandMember(args[0].word)) {
          Reader inner(t_, args[1].literalAt, args[1].literalAt + args[1].literal.size(), command_, function_, out_);
          inner.Section();
        }
        return Ended::Normal;
      }
      case Keyword::None:
        return Call(word, at);
      case Keyword::Other:
        Scan(false, nullptr);
        return Ended::Normal;
    }
    return Ended::Normal;
  }

  // A statement word that names no keyword calls a function of the script:
  // it reads as many arguments as its header lists, and what follows them
  // is the next statement.
  Ended Call(const std::string& word, size_t at) {
    const auto f = out_.functions.find(word);
    if (f == out_.functions.end()) {
      if (out_.functionsKnown) Problem(at, Text("Недопустимая команда: ") + word);
      Scan(false, nullptr);
      return Ended::Normal;
    }
    if (f->second > 0) Scan(true, nullptr, f->second);
    return Ended::Normal;
  }

  static bool IsCommandMember(std::string_view word) {
    const size_t dot = word.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view member = word.substr(dot + 1);
    return member == "cmd" || member == "OnDamage" || member == "OnDeath";
  }

  // Reads the arguments of a statement up to the ";" that ends it (read), a
  // "]" or "}" that ends it (left for the bracket or block it closes), or
  // the end of the section; with stopAtComma, also up to a "," (read) after
  // `count` arguments. Returns the character it stopped on, 0 at the end.
  char Scan(bool stopAtComma, std::vector<Arg>* args, int count = 0) {
    Arg arg;
    int literals = 0, others = 0, done = 0;
    auto finish = [&] {
      arg.onlyLiteral = literals == 1 && others == 0;
      if (args != nullptr) args->push_back(std::move(arg));
      arg = Arg{};
      literals = others = 0;
      ++done;
    };
    while (!AtEnd()) {
      const char c = t_[i_];
      if (IsBlank(c)) {
        ++i_;
      } else if (c == '/') {
        SkipComment();
      } else if (c == '\'') {
        const size_t open = i_++;
        while (!AtEnd() && t_[i_] != '\'') ++i_;
        if (AtEnd()) {
          Problem(open, Text("Кавычка \"'\" не закрыта"));
          break;
        }
        arg.literal = t_.substr(open + 1, i_ - open - 1);
        arg.literalAt = open + 1;
        ++literals;
        ++i_;
      } else if (c == ';') {
        ++i_;
        finish();
        return ';';
      } else if (c == ']' || c == '}') {
        finish();
        return c;
      } else if (c == ',') {
        ++i_;
        finish();
        if (stopAtComma && done >= count) return ',';
      } else if (c == '[') {
        ++others;
        BracketCall();
      } else if (c == '{') {
        ++others;
        const size_t open = i_++;
        Block(open);
      } else if (IsNameChar(c)) {
        ++others;
        const size_t start = i_;
        while (!AtEnd() && IsNameChar(t_[i_])) ++i_;
        const std::string word = t_.substr(start, i_ - start);
        if (arg.word.empty()) arg.word = word;
        // Numbers, hexadecimal digits after "$" and reals such as «.5» name nothing.
        const bool hex = start > 0 && t_[start - 1] == '$' &&
                         word.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!IsDigit(word[0]) && word[0] != '.' && !hex) {
          out_.uses.push_back({command_, function_, static_cast<int>(start) + 1, word.substr(0, word.find('.'))});
        }
      } else {
        ++others;
        ++i_;
      }
    }
    finish();
    return '\0';
  }

  // At "[": one statement, then the "]" that closes the call.
  void BracketCall() {
    const size_t open = i_++;
    ++brackets_;
    for (;;) {
      const Ended e = Statement();
      if (!AtEnd() && t_[i_] == ']') {
        ++i_;
        break;
      }
      if (e == Ended::Section || AtEnd()) {
        if (!tooDeep_) Problem(open, Text("Скобка \"[\" не закрыта"));
        break;
      }
      if (e == Ended::Close) {
        // A "}" inside the call belongs to no block of it.
        Problem(i_ - 1, Text("Лишняя закрывающаяся скобка \"}\""));
      }
    }
    --brackets_;
  }

  const std::string& t_;
  size_t i_;
  size_t end_;
  int command_;
  std::string function_;
  Findings& out_;
  int brackets_ = 0;
  int depth_ = 0;
  bool tooDeep_ = false;
};

// A function header: "@", the name, the argument kinds, ";".
struct Header {
  std::string name;
  size_t at = 0;    // its "@"
  size_t body = 0;  // just past its ";"; 0 when it has none
  size_t end = 0;   // where the next "@" begins
};

// Every "@" of the script begins a header, wherever it stands (in a comment
// or a quoted text too), as the interpreter finds them. The first of two
// functions of one name is the one called.
std::vector<Header> ReadHeaders(const std::string& text, Findings& out) {
  std::vector<Header> headers;
  for (size_t at = text.find('@'); at != std::string::npos;) {
    Header h;
    h.at = at;
    const size_t next = text.find('@', at + 1);
    h.end = next == std::string::npos ? text.size() : next;
    size_t i = at + 1;
    while (i < h.end && IsNameSeparator(text[i])) ++i;
    const size_t nameStart = i;
    while (i < h.end && !IsNameSeparator(text[i])) ++i;
    h.name = text.substr(nameStart, i - nameStart);
    const size_t semicolon = text.find(';', i);
    if (semicolon == std::string::npos || semicolon >= h.end) {
      out.problems.push_back(
          {-1, h.name, static_cast<int>(at) + 1, Text("Достигнут конец скрипта: у заголовка функции нет \";\"")});
    } else {
      h.body = semicolon + 1;
    }
    // Any separator but ";" after the name opens the list of kinds, one a
    // comma («@f ;» takes one argument).
    int arguments = 0;
    if (i < h.end && text[i] != ';') {
      const size_t listEnd = h.body > 0 ? h.body - 1 : h.end;
      arguments = 1 + static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                  text.begin() + static_cast<std::ptrdiff_t>(listEnd), ','));
    }
    if (h.name.find_first_of("\"[/") != std::string::npos) {
      out.functionsKnown = false;
    } else if (!out.functions.emplace(h.name, arguments).second) {
      out.problems.push_back(
          {-1, h.name, static_cast<int>(at) + 1, Text("Функция с таким именем уже есть выше; вызываться будет та")});
    }
    headers.push_back(std::move(h));
    at = next;
  }
  return headers;
}

// Reads the sections of one text: the part before its first "@", then, in
// the script, each function's body (a command's "@" ends the command).
void ReadText(const std::string& text, int command, const std::vector<Header>& headers, Findings& out) {
  const size_t at = text.find('@');
  Reader(text, 0, at == std::string::npos ? text.size() : at, command, std::string(), out).Section();
  if (command >= 0) return;
  for (const Header& h : headers) {
    if (h.body > 0) Reader(text, h.body, h.end, command, h.name, out).Section();
  }
}

// v0, v1, ...: a function's arguments.
bool IsArgumentName(std::string_view name) {
  if (name.size() < 2 || name[0] != 'v') return false;
  for (size_t k = 1; k < name.size(); ++k) {
    if (!IsDigit(name[k])) return false;
  }
  return true;
}

}  // namespace

std::vector<ScriptProblem> CheckWholeScript(const std::string& script, const std::vector<std::string>& commands) {
  Findings found;
  const std::vector<Header> headers = ReadHeaders(script, found);
  ReadText(script, -1, headers, found);
  for (size_t k = 0; k < commands.size(); ++k) ReadText(commands[k], static_cast<int>(k), {}, found);

  std::vector<ScriptProblem> out = std::move(found.problems);
  if (found.namesKnown) {
    const auto language = script::LanguageNames();
    const std::set<std::string_view, std::less<>> builtins(language.begin(), language.end());
    for (const Use& use : found.uses) {
      if (found.declared.count(use.name) > 0 || IsArgumentName(use.name) || builtins.count(use.name) > 0) continue;
      // A statement word among the arguments (a built-in that took fewer
      // than were written) is read as the next statement, not as a name.
      if (FindKeyword(use.name) != Keyword::None) continue;
      out.push_back({use.command, use.function, use.position, Text("Неопознанный идентификатор: ") + use.name});
    }
  }
  // In text order: the script's, then each command's.
  std::stable_sort(out.begin(), out.end(), [](const ScriptProblem& a, const ScriptProblem& b) {
    return std::pair(a.command, a.position) < std::pair(b.command, b.position);
  });
  return out;
}

}  // namespace quorvex
