// Broken and hostile script text: every input gives a script error or runs,
// and the interpreter's state is whole again afterwards.
#include <gtest/gtest.h>

#include "tests/script/script_world.h"

namespace quorvex::testing {
namespace {

// Reserves the full size first, because the nesting tests build texts of 100000 repeats.
std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Runs a command and returns the reported error (UTF-8) with its position cut off.
std::string ErrorOf(ScriptWorld& w, const std::string& cp1251Command) {
  // The state checks come straight after the run, so they also hold for inputs that ended in an
  // error.
  RunCommand(w.g, w.hero, w.ammo1, cp1251Command);
  EXPECT_TRUE(w.g.script.ScriptLocals.empty());
  EXPECT_EQ(w.g.script.depth, 0);
  EXPECT_FALSE(ScriptRunning(w.g));
  std::string e = Utf8FromCp1251(w.host.errors);
  // Emptied so that the next call on the same world sees its own error alone.
  w.host.errors.clear();
  const size_t close = e.find(") ");
  // "(18) text" becomes "text"; an error that doesn't start with "(" stays whole, even if it
  // contains ") ".
  if (!e.empty() && e[0] == '(' && close != std::string::npos) e = e.substr(close + 2);
  while (!e.empty() && (e.back() == '\n' || e.back() == '\r')) e.pop_back();
  return e;
}

TEST(BadInput, DeepNestingIsAScriptError) {
  ScriptWorld w;
  // r calls itself with a larger argument and has no stopping condition, so "r 1;" must run into
  // the depth limit.
  w.Load("@r int; local int, 'x', v0; r v0+1;");
  const std::string tooDeep = "Слишком глубокая вложенность";
  EXPECT_EQ(ErrorOf(w, "r 1;"), tooDeep);
  // These brackets are balanced, while several texts below never close theirs: the depth limit has
  // to strike before a missing bracket is noticed.
  EXPECT_EQ(ErrorOf(w, "msg " + Repeat("[int ", 100000) + "1" + Repeat("]", 100000) + ";"), tooDeep);
  EXPECT_EQ(ErrorOf(w, "msg [int " + Repeat("(", 100000) + "1];"), tooDeep);
  EXPECT_EQ(ErrorOf(w, "msg [round " + Repeat("(", 100000) + "1];"), tooDeep);
  EXPECT_EQ(ErrorOf(w, Repeat("{", 100000)), tooDeep);
  EXPECT_EQ(ErrorOf(w, "msg " + Repeat("[msg ", 100000)), tooDeep);
  EXPECT_EQ(ErrorOf(w, "v " + Repeat("a[v ", 100000)), tooDeep);
  EXPECT_EQ(ErrorOf(w, "v " + Repeat("a\"[v ", 100000)), tooDeep);
  EXPECT_EQ(ErrorOf(w, "local obj, 'o', " + Repeat("[create_obj 0, ", 100000)), tooDeep);
  EXPECT_EQ(ErrorOf(w, "local int, 'o'; msg " + Repeat("[cmp o, ", 100000)), tooDeep);
  EXPECT_EQ(ErrorOf(w, Repeat("if 1, ", 100000) + "msg 'x';"), tooDeep);
  // An empty error is expected here, since try keeps a failure from being reported.
  EXPECT_EQ(ErrorOf(w, "local int, 'n'; " + Repeat("try ", 100000) + "inc n;"), "");
  EXPECT_EQ(w.Output(), "");
  // A caught nesting error lets the run go on from where it was detected:
  // inside r's body, just before the kind of `local`, so "int," is read as
  // a statement next.
  w.Command("try r 1; msg 'after';", nullptr);
  // The caught error stays readable in ErrorMessage even though the run went on and reported a
  // different one.
  EXPECT_NE(Utf8FromCp1251(w.g.script.ErrorMessage).find(tooDeep), std::string::npos);
  EXPECT_EQ(w.Output(), "!(18) Вместо \";\" или \"]\" обнаружено \",\"");
  EXPECT_TRUE(w.g.script.ScriptLocals.empty());
}

TEST(BadInput, LongTextAndLongStrings) {
  ScriptWorld w;
  const std::string line(1 << 20, 'a');
  EXPECT_EQ(ErrorOf(w, "msg '" + line + "';"), "");
  EXPECT_EQ(w.g.log.text.size(), line.size() + 2);
  const std::string tooLong = "Слишком длинная строка";
  EXPECT_EQ(ErrorOf(w, "msg [str 100000000];"), tooLong);
  // s doubles on each pass, 1, 2, 4 and so on, so the length limit must stop the loop long before
  // pass 100.
  EXPECT_EQ(ErrorOf(w, "local str, 's', 'x'; local int, 'i'; loop i, 1, 100, mov s, s s;"), tooLong);
  // Inserting the string into itself would take 16000000 characters to 32000000.
  EXPECT_EQ(ErrorOf(w, "local str, 's', [str 16000000]; ins s, s, 1;"), tooLong);
}

TEST(BadInput, AnyBytesGiveAnErrorOrRun) {
  ScriptWorld w;
  w.Load("@f int, str; msg v1;");
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  // The explicit length 10 keeps the zero byte and what follows it; a plain literal would end at
  // "msg 'a".
  const std::vector<std::string> texts = {all, "msg '", "msg \"", "msg [", "if 0, {", "{ { }", "loop", "loop i,", "f [", "@", "@@@",
        std::string("msg 'a\0b';", 10), "\xff\xfe{[(\t", "}}}]]]", "mov owner.", "mov owner.x,",
        "local obj, 'o', [player 0]", "local 99999999999, 'x', 1; msg x;", "call call call",
        "try try try", "else else", "free 99999; free -99999;", "swap owner, target; msg owner;"};
  // One world serves all texts, so state left by one would disturb the next.
  for (const std::string& text : texts) {
    ErrorOf(w, text);
  }
  SUCCEED() << "no crash and no stale state (checked in ErrorOf)";
}

TEST(BadInput, HugeLoopCountsWithBreakAndFreedCounters) {
  ScriptWorld w;
  // Both bounds count, giving 16 passes. The upper one is the largest signed 64-bit value, so
  // stepping the counter past it would overflow.
  w.Command("local int, 'i'; local int, 'n'; loop i, $7FFFFFFFFFFFFFF0, $7FFFFFFFFFFFFFFF, inc n; msg n;", nullptr);
  // n-9 first exceeds zero at n = 10, so break ends the loop there, far from its bound.
  w.Command("local int, 'i'; local int, 'n'; loop i, 0, $8000000000000000, { inc n; ifmore n-9, break; }; msg n;",
            nullptr);
  // i is the sole local, so the body frees the loop's own counter and declares a new one under the
  // same name; the loop must still end.
  w.Command("local int, 'i'; loop i, 1, 5, { free 1; local int, 'i', 7; }; msg 'done';", nullptr);
  EXPECT_EQ(w.Output(), "16|10|Done");
}

}  // namespace
}  // namespace quorvex::testing
