// Reading a whole script without running it: what each kind of fault gives,
// where, and that the shipped scripts and their command texts read clean.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

#include "core/script/check.h"
#include "core/world/text.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

// Each problem as "COMMAND FUNCTION@POSITION: MESSAGE" (UTF-8).
std::vector<std::string> Problems(const std::string& utf8Script, const std::vector<std::string>& utf8Commands = {}) {
  // Texts are converted before the check, so positions count CP1251 bytes, one for a Cyrillic
  // letter, and not the UTF-8 bytes of the literals here.
  std::vector<std::string> commands;
  for (const std::string& c : utf8Commands) commands.push_back(Cp1251FromUtf8(c));
  std::vector<std::string> out;
  for (const ScriptProblem& p : CheckWholeScript(Cp1251FromUtf8(utf8Script), commands)) {
    // The command number is -1 for the script itself, otherwise the index into the command list.
    // The function name is empty for code ahead of the first "@" and for command texts, as in "-1
    // @10".
    out.push_back(std::to_string(p.command) + " " + Utf8FromCp1251(p.function) + "@" + std::to_string(p.position) +
                  ": " + Utf8FromCp1251(p.message));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(WholeScriptCheck, FindsFaultsInEveryFunctionAndSaysWhere) {
  struct Case {
    const char* what;
    std::string script;
    Lines expected;
  };
  // Positions start at 1, run from the beginning of the whole script rather than of the function,
  // and count "\r\n" as two. In the undefined name case "@f;\r\n" takes 1 to 5 and "mov " 6 to 9,
  // so q is at 10. For a command text inside a literal the position points into the quotes: boom
  // is at 28, right after the quote at 27. The message shows how a word was read: zz after
  // plaque's single argument is a bad command, not an unknown name.
  const std::vector<Case> cases = {
      {"a clean script", "global int, 'n', 0;\r\n@f;\r\ninc n;\r\nif n=3, { msg 'ok'; g; };\r\n@g;\r\nmsg n;\r\n", {}},
      {"a call of a function nobody wrote",
       "msg 'a';\r\n@key;\r\nmov can_walk, 0;\r\ngotkye;\r\n",
       {"-1 key@36: Недопустимая команда: gotkye"}},
      {"an undefined name inside a function", "@f;\r\nmov q, 1;\r\n", {"-1 f@10: Неопознанный идентификатор: q"}},
      {"a name in a string is read as one", "@f;\r\nmsg 'x=' + xx;\r\n", {"-1 f@17: Неопознанный идентификатор: xx"}},
      {"a comma where the statement ends", "@f;\r\ncoin, 1;\r\n@coin;\r\n",
       {"-1 f@10: Вместо \";\" или \"]\" обнаружено \",\""}},
      {"a function reads as many arguments as its header lists", "@f;\r\nplaque 'a', zz;\r\n@plaque str;\r\n",
       {"-1 f@18: Недопустимая команда: zz"}},
      {"a built-in's extra argument is the next statement", "@f;\r\nmsg 'a', msg 'b';\r\n", {}},
      {"an unclosed block", "@f;\r\nif 1, { msg 'a';\r\n", {"-1 f@12: Скобка \"{\" не закрыта"}},
      {"an unclosed bracket call", "@f;\r\nmsg [int 1;\r\n", {"-1 f@10: Скобка \"[\" не закрыта"}},
      {"a closing brace too many", "msg 'a'; };\r\n", {"-1 @10: Лишняя закрывающаяся скобка \"}\""}},
      {"an open quote", "@f;\r\nmsg 'abc;\r\n", {"-1 f@10: Кавычка \"'\" не закрыта"}},
      {"a header without its semicolon", "msg 'a';\r\n@f int", {"-1 f@11: Достигнут конец скрипта: у заголовка функции нет \";\""}},
      {"a function written twice", "@f;\r\nmsg 'a';\r\n@f;\r\n", {"-1 f@16: Функция с таким именем уже есть выше; вызываться будет та"}},
      {"a command text put into an object", "@f;\r\nmov target.OnDamage, 'boom;';\r\n",
       {"-1 f@28: Недопустимая команда: boom"}},
      {"call with a literal name", "@f;\r\ncall 'nope', 1;\r\n", {"-1 f@12: Недопустимая команда: nope"}},
      {"loops, conditions and try read their bodies",
       "global int, 'i', 0;\r\nloop i, 1, 3, bad1;\r\nwhile 0, bad2;\r\ntry bad3;\r\nelse bad4;\r\n",
       {"-1 @36: Недопустимая команда: bad1", "-1 @52: Недопустимая команда: bad2", "-1 @63: Недопустимая команда: bad3",
        "-1 @75: Недопустимая команда: bad4"}},
      {"the language's own names, arguments, numbers and hex are no problem",
       "@f int;\r\nlocal player, 'p', [player 0];\r\nmov p.gold, v0+$FF+tick+m_w+act_move+1.5;\r\n"
       "mov can_walk, [cmp owner, null];\r\nmsg error_message + randseed;\r\n",
       {}},
      {"a name built at run time keeps names unchecked", "local int, 'a' + 'b', 0;\r\nmsg zz;\r\n", {}},
      {"an endless loop is only read", "global int, 'n', 0;\r\nwhile 1, inc n;\r\n@f;\r\nwhile 1, {};\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The full list is compared, so an additional problem or a different order fails too.
    EXPECT_EQ(Problems(c.script), c.expected);
  }
}

TEST(WholeScriptCheck, ReadsTheCommandTextsOfObjects) {
  // The command texts below rely on this script: coin, plaque and coins are known to them because
  // they are declared here.
  const std::string script = "global int, 'coins', 0;\r\n@coin;\r\ninc coins;\r\n@plaque str;\r\nmsg v0;\r\n";
  // Commands are numbered from 0 and positions restart in each text: gotkye is in command 2, at 7,
  // after "coin; ". Commands 0 and 1 are clean and give no line.
  EXPECT_EQ(Problems(script, {"coin;", "plaque 'Текст';", "coin; gotkye;", "inc coinz;", "{ coin;"}),
            (Lines{"2 @7: Недопустимая команда: gotkye", "3 @5: Неопознанный идентификатор: coinz",
                   "4 @1: Скобка \"{\" не закрыта"}));
  // An "@" ends a command: what follows belongs to no run.
  EXPECT_EQ(Problems(script, {"coin;@junk"}), Lines{});
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(WholeScriptCheck, NestingBeyondAnyAuthorsEndsTheReadingOfItsSectionOnly) {
  // Three ways to nest: bracket calls, blocks and chained conditions. None of the opened brackets
  // or braces is closed.
  for (const std::string& deep :
       {"msg " + Repeat("[int ", 100000) + "1", Repeat("{", 100000), Repeat("if 1, ", 100000) + "msg 'a'"}) {
    const std::string script = "@f;\r\n" + deep + ";\r\n@g;\r\nnope;\r\n";
    // Two problems exactly: one for the nesting in f, with no further complaints about its
    // unclosed brackets, and one from g, which shows that reading resumed at the next "@".
    const Lines problems = Problems(script);
    // Printed short: the deep text would fill the screen.
    ASSERT_EQ(problems.size(), 2u) << problems.front().substr(0, 200);
    // Cutting up to the first colon drops the position, so the test doesn't depend on where in the
    // deep text the limit strikes.
    EXPECT_EQ(problems[0].substr(problems[0].find(':')), ": Слишком глубокая вложенность");
    // find counts from 0 and positions from 1, hence the +1. The script is plain ASCII, so its
    // offsets are the same after conversion to CP1251.
    EXPECT_EQ(problems[1], "-1 g@" + std::to_string(script.find("nope") + 1) + ": Недопустимая команда: nope");
  }
}

// Broken text of every kind reads to its end, and every problem points into
// the text it was found in.
TEST(WholeScriptCheck, BrokenTextIsReadToTheEndWithPlacesInsideIt) {
  // The explicit length 6 keeps the zero byte inside "msg\0x;", which would otherwise end the
  // string after "msg".
  const std::vector<std::string> texts = {
      "", "@", "@@@", "@;", "@f", "'", "[", "]]]", "{", "}}}", "{]", "[}", "call", "call 'x'", "call ';",
      "loop", "loop i,", "if", "if 1,", "else", "try", "/", "msg 'a' / comment", std::string("msg\0x;", 6),
      "mov x.cmd, 'y", "mov x.cmd, '[';", "local", "global int", "f,,,;", "@f a,b,c;f 1,2,3,4;", "$", "...", "[{]", "msg [if 1, {];",
      "msg [{ [{ ]];"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // The same text goes in as script and as command, so both ways of reading are tried and one
    // length bounds the positions of both.
    for (const ScriptProblem& p : CheckWholeScript(text, {text})) {
      EXPECT_GE(p.position, 1);
      // One past the last character is allowed, for faults noticed at the end of the text: "@f"
      // permits 1 to 3, and an empty text just 1.
      EXPECT_LE(p.position, static_cast<int>(text.size()) + 1);
      EXPECT_FALSE(p.message.empty());
    }
  }
}

// Every shipped campaign: its script and every command text on its levels.
TEST(WholeScriptCheck, ShippedCampaignsReadClean) {
  const QDir dir(QStringLiteral(QUORVEX_TEST_FIXTURES "/../../assets/map"));
  const QStringList scripts = dir.entryList({QStringLiteral("*.mmc.txt")}, QDir::Files);
  // Without this, a wrong or empty directory would let the test pass with nothing read.
  ASSERT_FALSE(scripts.isEmpty());
  for (const QString& name : scripts) {
    SCOPED_TRACE(name.toStdString());
    QFile script(dir.filePath(name));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // Drops ".txt", so "a.mmc.txt" leads to the campaign file "a.mmc" beside it.
    QFile campaign(dir.filePath(name.chopped(4)));
    ASSERT_TRUE(campaign.open(QIODevice::ReadOnly));
    // The rest of an object line after its ten numbers is its command.
    std::vector<std::string> commands;
    for (const QByteArray& line : campaign.readAll().split('\n')) {
      if (!line.startsWith("O ")) continue;
      const QList<QByteArray> fields = line.trimmed().split(' ');
      // "O" and ten numbers make 11 fields, so a line without a command is skipped. Trimming
      // before the split keeps a trailing space or carriage return from counting as a field.
      if (fields.size() <= 11) continue;
      qsizetype at = 0;
      // Steps past eleven spaces to the start of the command. The field count above guarantees
      // they exist; otherwise indexOf would return -1 and send the search back to the line's
      // start.
      for (int k = 0; k < 11; ++k) at = line.indexOf(' ', at) + 1;
      // Cut from the line itself and not rebuilt from the fields, so spaces within the command
      // survive and positions stay right.
      commands.push_back(line.mid(at).trimmed().toStdString());
    }
    // Guards against a change in the object line format that would leave no commands to check.
    EXPECT_FALSE(commands.empty());
    // The bytes go in as read from disk, with no conversion, unlike the UTF-8 literals that pass
    // through Problems.
    const auto problems = CheckWholeScript(script.readAll().toStdString(), commands);
    for (const ScriptProblem& p : problems) {
      // A non-fatal failure per problem, so one run lists the faults of all campaigns instead of
      // stopping at the first.
      ADD_FAILURE() << p.command << " " << p.function << " @" << p.position << ": " << Utf8FromCp1251(p.message);
    }
  }
}

}  // namespace
}  // namespace quorvex
