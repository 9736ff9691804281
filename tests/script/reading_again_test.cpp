// Reading the same text again: loops and calls read their bodies from what
// the first reading taught the interpreter, and must do exactly what reading
// the characters does; what it learnt of a text must go with the text; and a
// string read from a variable keeps the value it had when it was read.
#include <gtest/gtest.h>

#include "core/replay/world_copy.h"
#include "core/script/memo.h"
#include "tests/script/script_world.h"

namespace quorvex::testing {
namespace {

struct Case {
  const char* script;
  const char* command;
  const char* expected;  // log lines joined by "|", then "!" and the error
};

std::string RunCase(const Case& c, bool learning) {
  ScriptWorld w;
  w.g.script.memo->learning = learning;
  const std::string loadError = w.Load(c.script);
  if (!loadError.empty()) return "!load: " + loadError;
  w.Command(c.command, w.ammo1);
  return w.Output();
}

// clang-format off
const Case Loops[] = {
    // An operation that fails in some passes only, at the same place each time.
    {"", "local int, 'i'; local int, 'd'; loop i, 1, 3, { mov d, i-2; try msg [int 6:d] ' ' i; msg error_message; };",
     "-6 1||(78) Деление на ноль|6 3|(78) Деление на ноль"},
    // A name means what it means when it is read: a global until a local hides it.
    {"", "global int, 'x', 1; local int, 'i'; loop i, 1, 3, { msg x; if i=2, local int, 'x', 5; };", "1|1|5"},
    // Names built while reading, blanks inside words, comments.
    {"", "local int, 'a1', 10; local int, 'a2', 20; local int, 'i'; loop i, 1, 2, msg [v a\"(i)\"];", "10|20"},
    {"", "local int, 'tk', 7; local int, 'i'; loop i, 1, 2, msg [int t k*i] / note\r\n;", "7|14"},
    // Character codes and numbers as text; a string grown from itself.
    {"", "local int, 'i'; loop i, 65, 67, msg #i ' ' (i+1);", "A 66|B 67|C 68"},
    {"", "local str, 's'; local int, 'i'; loop i, 1, 3, mov s, s + i + ','; msg s; mov s, s + s; msg s;",
     "1,2,3,|1,2,3,1,2,3,"},
    // Skipped statements, else, and a call that recurses.
    {"", "local int, 'i'; loop i, 1, 4, { ifmore i-2, msg 'big' i; else msg 'small' i; };",
     "Small1|Small2|Big3|Big4"},
    {"@fact int; if v0~2, mov v0, 1; else mov v0, v0*[fact v0-1];", "local int, 'i'; loop i, 1, 5, msg [fact i];",
     "1|2|6|24|120"},
    // After a caught error the pass goes on from inside the failed statement.
    {"", "local int, 'i'; loop i, 1, 2, { try msg 'a' [int 1:0] 'b'; msg error_message; };",
     "(54) Деление на ноль|(54) Деление на ноль"},
    // A statement word that names nothing, then a function that does.
    {"@f; msg 'f';", "local int, 'i'; loop i, 1, 2, { try call 'g' i; f; msg error_message; };",
     "F|(60) Недопустимая команда: g1|F|(60) Недопустимая команда: g2"},
};
// clang-format on

class ReadingAgain : public ::testing::TestWithParam<Case> {};

TEST_P(ReadingAgain, DoesWhatReadingTheCharactersDoes) {
  const Case& c = GetParam();
  EXPECT_EQ(RunCase(c, false), c.expected) << c.command;
  EXPECT_EQ(RunCase(c, true), c.expected) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Loops, ReadingAgain, ::testing::ValuesIn(Loops));

// A string taken from a variable is what the variable held then, whatever
// happens to the variable before the string is used. A block gives the kind
// of the statement before its last one, with the registers as its last
// statement left them: so these brackets give the string `v s` read.
// clang-format off
const Case StringsReadEarlier[] = {
    {"", "local str, 's', 'abc'; msg [{ v s; set_char s, 2, 66 }] ' ' s;", "Abc aBc"},
    {"", "local str, 's', 'abc'; msg [{ v s; free 1 }];", "Abc"},
    {"", "local str, 's', 'abc'; msg [{ v s; global str, 'owner', 'x' }] ' ' owner;", "X x"},
    {"@f str; mov v0, v0 + '!';", "msg [f 'abc'] [f 'de'];", "Abc!de!"},
    {"", "local str, 's', 'ab'; local str, 't', 'cd'; msg [{ v s; swap s, t }] s t;", "Cdcdab"},
};
// clang-format on

class StringRegister : public ::testing::TestWithParam<Case> {};

TEST_P(StringRegister, KeepsTheValueAVariableHadWhenRead) {
  const Case& c = GetParam();
  EXPECT_EQ(RunCase(c, true), c.expected) << c.command;
}

INSTANTIATE_TEST_SUITE_P(Cases, StringRegister, ::testing::ValuesIn(StringsReadEarlier));

TEST(ReadingAgain, ANewCommandAtTheSamePlaceIsReadAfresh) {
  ScriptWorld w;
  ASSERT_EQ(w.Load("@f; msg 'f';"), "");
  w.Command("local int, 'n', 4; msg [int n+1];", nullptr);
  w.Command("local int, 'n', 4; msg [int n-1];", nullptr);
  w.Command("local int, 'n', 4; msg [int n-1];", nullptr);
  w.Command("f; msg 'x';", nullptr);
  w.Command("msg 'y'; f;", nullptr);
  EXPECT_EQ(w.Output(), "5|3|3|F|X|Y|F");
}

TEST(ReadingAgain, AnotherScriptOfTheSameLengthIsReadAfresh) {
  ScriptWorld w;
  ASSERT_EQ(w.Load("@f; msg 'a' 'b';"), "");
  w.Command("f;", nullptr);
  ASSERT_EQ(w.Load("@f; msg 'cd';   "), "");
  w.Command("f;", nullptr);
  EXPECT_EQ(w.Output(), "Ab|Cd");
}

// A copy of a game takes the other game's text; what the copy had learnt of
// its own must not be read into it.
TEST(ReadingAgain, ACopiedGameReadsTheTextItWasGiven) {
  ScriptWorld from;
  ScriptWorld to;
  ASSERT_EQ(from.Load("@f; msg 'a' 'b';"), "");
  ASSERT_EQ(to.Load("@f; msg 'cd';   "), "");
  from.Command("f;", nullptr);
  to.Command("f;", nullptr);
  to.Command("f;", nullptr);
  CopyGame(from.g, to.g);
  to.Command("f;", nullptr);
  EXPECT_EQ(to.Output(), "Ab|Ab");
}

}  // namespace
}  // namespace quorvex::testing
