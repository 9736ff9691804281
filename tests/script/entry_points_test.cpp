// How the rest of the game meets the interpreter: preparing a script at
// campaign load, the start section, RunCommand with its error report, the
// built-in globals, references that outlive what they name, and the input
// dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/script/interpreter.h"
#include "core/world/groups.h"
#include "tests/script/script_world.h"

namespace quorvex::testing {
namespace {

// Records what the dialogs were asked; may run something while a dialog is open.
class RecordingHost : public HeadlessHost {
 public:
  void ShowError(const std::string& caption, const std::string& text) override {
    // The caption is converted from CP1251 to UTF-8 so that it can be compared with a literal in
    // this source. The base call still gathers the text, which the tests read from errors.
    captions += Utf8FromCp1251(caption) + ";";
    HeadlessHost::ShowError(caption, text);
  }
  std::string InputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override {
    asked += Utf8FromCp1251(caption + "/" + prompt + "/" + defaultText) + ";";
    // Calling an empty std::function throws, hence the check. The question is already noted here,
    // and answer is read only after the callback returns.
    if (whileOpen) whileOpen();
    return answer;
  }
  std::string captions;
  std::string asked;
  std::string answer = "typed";
  std::function<void()> whileOpen;
};

// at() throws on an index past the end of the table, where [] would be undefined behaviour.
std::vector<int32_t> Params(const Game& g, size_t i) { return g.script.ScriptFunctions.at(i).params; }

TEST(PrepareScript, BuildsTheFunctionTableFromEveryAt) {
  ScriptWorld w;
  ASSERT_EQ(w.Load("msg 'start'; / a comment with @c;\r\n@give player, int; x;\r\n@f ;@f;msg 'q@r;';"), "");
  const auto& fs = w.g.script.ScriptFunctions;
  ASSERT_EQ(fs.size(), 5u);
  EXPECT_EQ(fs[0].name, "c");
  EXPECT_TRUE(fs[0].params.empty());
  EXPECT_EQ(fs[1].name, "give");
  EXPECT_EQ(Params(w.g, 1), (std::vector<int32_t>{4, 0}));
  // entry counts from 1 and points just past the ";" that ends the parameter list, so the body
  // begins with the blank before x.
  EXPECT_EQ(w.g.script.ScriptText.substr(static_cast<size_t>(fs[1].entry) - 1, 3), " x;");
  EXPECT_EQ(fs[2].name, "f");
  // A blank between the name and the ";" already opens a parameter list: "@f ;" takes one
  // parameter of type code 0, the code of int, while "@f;" takes none.
  EXPECT_EQ(Params(w.g, 2), (std::vector<int32_t>{0}));
  EXPECT_EQ(fs[3].name, "f");
  EXPECT_TRUE(fs[3].params.empty());
  EXPECT_EQ(fs[4].name, "r");  // inside a quoted literal too
}

TEST(PrepareScript, AFailedLoadLeavesTheBuiltInGlobals) {
  ScriptWorld w;
  // The first function with its line end fills 25 characters and "@broken int" 11 more, so
  // position 37 is one past the last character.
  EXPECT_EQ(w.Load("@sq int; mov v0, v0*v0;\r\n@broken int"), "(37) Достигнут конец скрипта");
  const auto& vars = w.g.script.ScriptVars;
  ASSERT_EQ(vars.size(), 3u);
  EXPECT_EQ(vars[0]->name, "owner");
  EXPECT_EQ(vars[1]->name, "target");
  EXPECT_EQ(vars[2]->name, "can_walk");
  w.Command("mov can_walk, 0; msg [int owner.x];", w.ammo1);
  EXPECT_EQ(w.Output(), "5");
}

TEST(PrepareScript, ALoadReplacesGlobalsAndNullsOwnerAndTarget) {
  ScriptWorld w;
  ASSERT_EQ(w.Load(""), "");
  w.Command("global int, 'keep', 1; global int, 'keep', 2; global str, 'other', 'x';", w.ammo1);
  // Three built-in globals plus keep and other make five: the second declaration of keep takes
  // over the place of the first instead of adding an entry.
  ASSERT_EQ(w.g.script.ScriptVars.size(), 5u);
  EXPECT_EQ(w.g.script.ScriptVars[3]->ival, 2);
  // Load does not run this text, RunStartSection does. The command above had bound owner and
  // target, so the 11 shows that loading cleared both.
  ASSERT_EQ(w.Load("msg [cmp owner, null] [cmp target, null];"), "");
  EXPECT_EQ(w.g.script.ScriptVars.size(), 3u);
  RunStartSection(w.g);
  EXPECT_EQ(w.Output(), "11");
}

TEST(RunCommand, ErrorsGoToABoxWithOneSlotAndToTheLogWithMore) {
  ScriptWorld single;
  RecordingHost recording;
  RecordingHost* host = &recording;
  single.g.host = host;
  single.Command("msg 'a'; foo; msg 'b';", nullptr);
  // Without script functions an unknown keyword is ignored.
  EXPECT_EQ(single.Output(), "A|B");
  single.Load("@f;");
  single.Command("mov can_walk, 0; foo; mov can_walk, 1;", nullptr);
  EXPECT_EQ(host->captions, "Ошибка + рассинхронизация;");
  // The text run is "@f;@" and then the command: 4 characters, 16 for the mov statement, a blank
  // and foo, so the ";" that ends the word foo is character 25.
  EXPECT_EQ(Utf8FromCp1251(host->errors), "(25) Недопустимая команда: foo\r\n");
  EXPECT_EQ(CanWalk(single.g), 0) << "what ran before the error stays";
  EXPECT_TRUE(single.g.script.ScriptLocals.empty());

  ScriptWorld two(2);
  two.Load("@f;");
  two.Command("local int, 'n'; foo;", nullptr);
  EXPECT_EQ(two.Output(), "(24) Недопустимая команда: foo");
  EXPECT_TRUE(two.g.script.ScriptLocals.empty());
}

TEST(RunCommand, BindsOwnerAndTargetAndKeepsThemAfterwards) {
  ScriptWorld w;
  w.Load("msg owner.x ',' target.x;");
  w.Command("msg owner.x ',' target.x;", w.rock);
  // No owner or target is passed here, so the second "5,2" comes from the bindings that the
  // command left behind.
  RunStartSection(w.g);
  EXPECT_EQ(w.Output(), "5,2|5,2");
  // A message goes to the owner's player: another player's owner is not logged here.
  ScriptWorld two(2);
  TMazeObject& figure = two.Place(0, GroupFigure, 0, 1, 1);
  figure.player = two.g.Players[1].get();
  RunCommand(two.g, &figure, nullptr, "msg 'for Petya';");
  two.Command("msg 'for Vasya';", nullptr);
  RunCommand(two.g, nullptr, nullptr, "msg 'for all';");
  EXPECT_EQ(two.Output(), "For Vasya|For all");
}

TEST(RunCommand, CanWalkRefusesAndAGlobalOfTheSameNameKeepsTheHostsVariable) {
  ScriptWorld w;
  SetCanWalk(w.g, 1);
  w.Command("mov can_walk, 0;", w.ammo1);
  EXPECT_EQ(CanWalk(w.g), 0);
  SetCanWalk(w.g, 1);
  // Redeclaring a built-in must keep its slot, because the host reaches can_walk, owner and target
  // through its own handles. The count stays at 3, and OwnerVar then sees the new variable, which
  // refers to the target.
  w.Command("global int, 'can_walk', 5; global obj, 'owner', target;", w.ammo1);
  EXPECT_EQ(CanWalk(w.g), 5);
  ASSERT_EQ(w.g.script.ScriptVars.size(), 3u);
  EXPECT_EQ(w.g.script.OwnerVar->ref, w.g.script.TargetVar->ref);
  w.Command("msg owner.x;", w.rock);
  EXPECT_EQ(w.Output(), "5");
}

TEST(StartSection, RunsToTheFirstAtAndLetsErrorsPropagate) {
  ScriptWorld w;
  w.Load("global int, 'n', 1; msg 'start' n;@f; msg 'body';");
  w.Command("msg 'cmd';", nullptr);  // RunText is now script@command
  // The start section reads from the first character up to the first "@", so neither the body of f
  // nor the command appended after the script runs again.
  RunStartSection(w.g);
  EXPECT_EQ(w.Output(), "Cmd|Start1");

  ScriptWorld bad;
  bad.Load("msg 'a'; foo; msg 'b';@f;");
  try {
    RunStartSection(bad.g);
    FAIL() << "the start section's error must propagate";
  } catch (const GameError& e) {
    EXPECT_EQ(Utf8FromCp1251(e.what()), "(13) Недопустимая команда: foo");
  }
  // The running state has to be cleared while the exception passes through, or later runs would be
  // refused as nested ones.
  EXPECT_FALSE(ScriptRunning(bad.g));
  bad.Load("msg 'a'; msg 'b';@f;");
  RunStartSection(bad.g);
  EXPECT_EQ(bad.Output(), "A|A|B");
}

TEST(StartSection, AnEmptyScriptRunsNothing) {
  ScriptWorld w;
  w.Load("");
  RunStartSection(w.g);
  w.Command("mov owner.v0, owner.v0+1;", nullptr);
  w.Command("", nullptr);
  RunStartSection(w.g);
  EXPECT_EQ(w.Output(), "");
  // The single increment, from 30 to 31, shows that the second start section stopped at the "@"
  // before the command text.
  EXPECT_EQ(w.hero->v0, 31);
}

TEST(References, DeadObjectsAndPlayersReadAsNull) {
  ScriptWorld w;
  w.Command("global obj, 'k', target; global player, 'p', [player 0]; global obj, 'q';", w.ammo2);
  w.g.objects.Free(w.ammo2->self);
  w.g.Players[0].reset();
  // Reads through a dead reference give 0 or an empty string, so each +1 yields 1, and writes are
  // skipped. A dead object compares equal to null, to itself and to q, which was never set.
  w.Command("msg [int k.x+1] ' ' [int p.gold+1] '<' k.name p.name '>'; mov k.x, 5; mov p.gold, 3;"
            "msg [cmp k, null] [cmp k, k] [cmp p, null] [cmp k, q];",
            nullptr);
  EXPECT_EQ(w.Output(), "1 1<>|1111");

  // An obj variable that holds a player record reads like null.
  ScriptWorld v;
  v.Command("global obj, 'o';", nullptr);
  // The language refuses a player as the value of an obj variable, so the reference is stored
  // directly; back() is o, the variable declared last.
  v.g.script.ScriptVars.back()->ref = script::RefToPlayer(v.g, v.g.Players[0].get());
  v.Command("msg [int o.x+1] [int o.gold+1] [cmp o, null];", nullptr);
  EXPECT_EQ(v.Output(), "111");
}

TEST(References, NextMayLinkACycleAndSearchesStayFinite) {
  ScriptWorld w;
  // The rock is found by its t of 7 and linked back to the hero, which closes the ring. Nothing
  // matches the second search, so it must end by itself and return null.
  w.Command("local obj, 'o', [obj 0, -1, -1, 7, -1]; mov o.next, owner; mov o, [obj 0, 1, 1, 1, 1]; msg [cmp o, null];",
            nullptr);
  EXPECT_EQ(w.Output(), "1");
  EXPECT_EQ(w.rock->next, w.hero->self);
  w.Command("local obj, 'o', owner; mov o.next, null;", nullptr);
  EXPECT_TRUE(w.hero->next.IsNone());
}

TEST(Builtins, InputBoxAsksOnlyWithOneSlotAndRunsNothingWhileOpen) {
  ScriptWorld w;
  RecordingHost host;
  w.g.host = &host;
  host.whileOpen = [&] {
    EXPECT_TRUE(ScriptRunning(w.g));
    // A command given while a script is running must return without effect; otherwise its message
    // would show up beside Typed.
    RunCommand(w.g, nullptr, nullptr, "msg 'must not run';");
  };
  w.Command("msg [input_box 'c', 'p', 'd'];", nullptr);
  EXPECT_EQ(host.asked, "c/p/d;");
  EXPECT_EQ(w.Output(), "Typed");

  ScriptWorld two(2);
  RecordingHost quiet;
  two.g.host = &quiet;
  two.Command("msg [input_box 'c', 'p', 'd'];", nullptr);
  EXPECT_EQ(quiet.asked, "");
  // With two slots the default 'd' is returned unasked, and the log capitalises it.
  EXPECT_EQ(two.Output(), "D");
}

// A dialog opened deep in one game's script may run another game's script
// (two games in one process, as in the tests of the network): each runs on
// its own stack and the first goes on where it was.
TEST(Builtins, ADialogMayRunAnotherGamesScript) {
  ScriptWorld w;
  ScriptWorld other;
  RecordingHost host;
  w.g.host = &host;
  // ask calls itself down to v0 = 0, where the dialog's "5" becomes the integer 5. Each of the
  // 3000 outer calls then adds 1, which gives 3005.
  ASSERT_EQ(w.Load("@ask int; ifmore v0, mov v0, [ask v0-1]+1; else mov v0, [input_box 'c', 'p', '0'];"), "");
  // The sum of 1 to 2000 is 2000*2001/2 = 2001000, reached by recursion while the other game is
  // still 3000 calls deep.
  ASSERT_EQ(other.Load("@sum int; ifmore v0, mov v0, v0+[sum v0-1];"), "");
  host.answer = "5";
  host.whileOpen = [&] { other.Command("msg [sum 2000];", nullptr); };
  w.Command("msg [ask 3000];", nullptr);
  EXPECT_EQ(host.asked, "c/p/0;");
  EXPECT_EQ(w.Output(), "3005");
  EXPECT_EQ(other.Output(), "2001000");
}

TEST(Builtins, SetCharStoresTheCodeBeforeItChecksTheIndex) {
  ScriptWorld w;
  w.Command("local str, 's', 'ab'; try set_char s, 9, 65;", nullptr);
  EXPECT_EQ(w.g.script.IntResult, 65);
  EXPECT_EQ(Utf8FromCp1251(w.g.script.ErrorMessage), "(45) set_char: Недопустимый номер символа");
}

TEST(Builtins, RandomDrawsFromTheGamesGenerator) {
  ScriptWorld a, b;
  a.g.rng.seed = b.g.rng.seed = 12345;
  RandomGenerator expected{12345};
  const int64_t first = expected.Random(100);
  // The script's -1 reaches the generator as the unsigned bound 0xFFFFFFFF, and the draw comes
  // back as a signed 32-bit value. The two draws must be made in the script's order, since each
  // one moves the seed.
  const int64_t second = static_cast<int32_t>(expected.Random(0xFFFFFFFFu));
  a.Command("msg [random 100] ' ' [random -1] ' ' randseed;", nullptr);
  b.Command("msg [random 100] ' ' [random -1] ' ' randseed;", nullptr);
  EXPECT_EQ(a.Output(), std::to_string(first) + " " + std::to_string(second) + " " +
                            std::to_string(static_cast<int32_t>(expected.seed)));
  EXPECT_EQ(a.Output(), b.Output());
  EXPECT_EQ(a.g.rng.seed, b.g.rng.seed);
}

TEST(Values, PiIsTheExtendedConstant) {
  ScriptWorld w;
  w.Command("pi;", nullptr);
  const long double pi = w.g.script.RealResult;
  // Pi lies between 2 and 4, so scaling by 2^62 turns a 64-bit mantissa into a whole number that
  // can be compared exactly. This needs a long double with at least that many mantissa bits.
  EXPECT_EQ(std::ldexp(pi, 62), static_cast<long double>(0xC90FDAA22168C235ull));
  EXPECT_EQ(pi, 3.141592653589793238462643383279502884L);
}

TEST(Values, TextConversionsAreLocaleFree) {
  using script::TextToInt;
  using script::TextToReal;
  EXPECT_EQ(TextToInt("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(TextToInt("9223372036854775808"), 0);
  EXPECT_EQ(TextToInt("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(TextToInt("+7"), 7);
  // Bad text gives 0 as a whole, without keeping a valid prefix such as the 1 of "1.5". The last
  // entry has 17 hex digits, one more than 64 bits can hold.
  for (const char* bad : {"", "-", "$", "1 ", " 1", "-$1", "0x10", "1.5", "$12345678901234567"}) {
    EXPECT_EQ(TextToInt(bad), 0) << bad;
  }
  // The L suffix matters: a result parsed as double and then widened would differ from 0.1L where
  // long double is wider.
  EXPECT_EQ(TextToReal("0.1"), 0.1L);
  EXPECT_EQ(TextToReal("-2.5e2"), -250.0L);
  EXPECT_EQ(TextToReal(".5"), 0.5L);
  for (const char* bad : {"", "1,5", "e5", "1e", "1.2.3", "inf", "nan", "1e99999"}) {
    EXPECT_EQ(TextToReal(bad), 0.0L) << bad;
  }
}

}  // namespace
}  // namespace quorvex::testing
