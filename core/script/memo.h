// What the interpreter remembers to spare itself work: what the readers
// have learnt of the text they read, by position, and which variable the
// string register stands for.
//
// A reader that starts at a position of an unchanged text reads the same
// characters, so it finds the same words, operators and literals at the same
// places; only the values of the names it meets, and whatever a bracket call
// does, can differ from one reading to the next. So the first reading from a
// position is remembered as steps: each name to look up or literal to take,
// with the operator in force and where the reading position stood. The next
// reading from there takes those steps instead of the characters: every name
// is still looked up and every operation still checked, with the position
// where the characters would have left it, so errors and their places stay
// as they were. A bracket call makes a reading depend on more than its text:
// an integer operand that holds one is read again as a step, and when it
// ends elsewhere than it did the rest is read from the characters; any other
// reading that runs one is not remembered, nor is one that fails or runs off
// the end of the text.
//
// The memo describes RunText as it is: whoever changes RunText tells the
// memo where (ForgetAll, ForgetCommand), and a copy of a script starts with
// an empty memo. The script and its "@" (RunText up to headSize) stay while
// the commands after them come and go, so what was learnt of a command is
// kept apart and forgotten as the next command differs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/game/script_state.h"

namespace quorvex::script {

struct Word;

// A stretch of RunText, 0-based.
struct TextSpan {
  uint32_t begin = 0;
  uint32_t size = 0;
};

inline std::string_view SpanText(const Script& s, TextSpan span) {
  return std::string_view(s.RunText.data() + span.begin, span.size);
}

// What a name read from a remembered place found the last time: where its
// member path begins, and the global it named (null: none), which stays
// true for as long as no global has been declared, replaced or released
// since (Memo::globals). Locals come and go with every call: they are
// looked up each time, newest first, as ever.
struct NameCache {
  uint32_t headSize = UINT32_MAX;  // unknown
  TArgData* global = nullptr;
  uint64_t globals = UINT64_MAX;  // never
};

// A statement's word: where reading it left ScriptPos, and what it names.
// A statement that ends before any word ("@", "}") has an empty word.
struct StatementMemo {
  int32_t end = 0;
  TextSpan word;
  const Word* row = nullptr;  // the language's word; null for a script function
  int32_t function = -1;      // the script function's index, once called
};

// A name read by ReadName: looked up with ScriptPos at `lookup`, read on to `end`.
struct NameMemo {
  TextSpan name;
  int32_t lookup = 0;
  int32_t end = 0;
  NameCache cache;
};

// One step of an expression or a string.
enum class StepKind : uint8_t {
  Number,    // a literal operand
  Operand,   // an operand holding an expression or a bracket call, read again
  Name,      // a name's value
  Quoted,    // a quoted literal's characters
  IntText,   // an integer expression in parentheses, as text
  CharCode,  // "#" and an integer expression: one character
};

struct Step {
  StepKind kind = StepKind::Number;
  char op = '+';     // the operator that applies the value (expressions)
  int32_t pos = 0;   // ScriptPos as the step is taken
  TextSpan text;     // the name, or the quoted characters
  int64_t number = 0;
  int32_t end = 0;   // Operand: where it ended; a reading that ends elsewhere reads on from there
  NameCache cache;   // Name
};

struct ExprMemo {
  uint32_t first = 0;  // in the pool's steps
  uint32_t count = 0;
  int32_t end = 0;     // ScriptPos once read
};

struct MemoPool {
  std::vector<StatementMemo> statements;
  std::vector<NameMemo> names;
  std::vector<ExprMemo> exprs;
  std::vector<Step> steps;
  std::vector<std::pair<uint8_t, int32_t>> keys;  // (table, position) of every entry
};

struct Memo {
  enum Table : uint8_t { Statements, Names, IntExprs, Strings, TableCount };

  // By the ScriptPos a reading starts from: 0 (nothing learnt), the index + 1
  // of an entry of `head`, or minus that of an entry of `command`.
  std::array<std::vector<int32_t>, TableCount> at;
  MemoPool head;     // entries that read nothing past RunText[headSize]
  MemoPool command;  // entries that read into the command
  size_t headSize = 0;
  uint64_t brackets = 0;     // bracket calls run so far: a reading that ran one is not learnt
  bool learning = true;      // off, nothing is learnt: every reading reads the characters
  // Counts the changes of the globals' list. It only grows, so a NameCache
  // never matches a count from before a change.
  uint64_t globals = 0;
  std::vector<Step> scratch;  // the steps of the readings in progress, innermost last

  // While set (and alive), StrResult stands for this variable's string,
  // which saves copying a string every time a variable is read (see
  // StrResultFromVar).
  TArgData* strFrom = nullptr;
  uint32_t strFromGeneration = 0;
};

void ForgetAll(Memo& m, size_t headSize);
void ForgetCommand(Memo& m);

// The entry learnt for a reading from `pos`, with the pool that holds it; null when none.
inline MemoPool* FindEntry(Memo& m, Memo::Table table, int32_t pos, uint32_t& index) {
  const std::vector<int32_t>& at = m.at[table];
  if (pos < 0 || static_cast<size_t>(pos) >= at.size()) return nullptr;
  const int32_t code = at[static_cast<size_t>(pos)];
  if (code == 0) return nullptr;
  if (code > 0) {
    index = static_cast<uint32_t>(code - 1);
    return &m.head;
  }
  index = static_cast<uint32_t>(-code - 1);
  return &m.command;
}

// True when a reading from `pos` that ended with ScriptPos at `end` may be
// learnt: the memo learns, and the reading stayed within the text.
bool MayLearn(const Memo& m, const Script& s, int32_t pos, int32_t end);

// Where an entry for a reading from `pos` that read RunText up to (not
// including) `bound` goes; it is to be appended to the pool's list of its
// table, and Learnt called with its index.
MemoPool& PoolFor(Memo& m, int32_t bound);
void Learnt(Memo& m, Memo::Table table, int32_t pos, MemoPool& pool, size_t index, size_t textSize);

// The steps of one reading in progress, on top of the memo's scratch; they
// go when it ends, however it ends.
class StepRecorder {
 public:
  explicit StepRecorder(Memo& m) : m_(m), base_(m.scratch.size()), brackets_(m.brackets) {}
  ~StepRecorder() { m_.scratch.resize(base_); }
  StepRecorder(const StepRecorder&) = delete;
  StepRecorder& operator=(const StepRecorder&) = delete;

  void Add(const Step& step) {
    if (learnable_) m_.scratch.push_back(step);
  }
  void Refuse() { learnable_ = false; }
  // The bracket calls run so far belong to steps that run them again.
  void Accept() { brackets_ = m_.brackets; }
  // True when nothing but the text decided the reading.
  bool Learnable() const { return learnable_ && m_.brackets == brackets_; }
  // Learns the reading from `pos`, which ended with ScriptPos at `end`.
  void Learn(const Script& s, Memo::Table table, int32_t pos, int32_t end);

 private:
  Memo& m_;
  size_t base_;
  uint64_t brackets_;
  bool learnable_ = true;
};

}  // namespace quorvex::script
