// The program's command line: what it refuses before anything starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/command_line.h"

namespace quorvex {
namespace {

// Keeps an empty string as an element of its own, so a case such as {"map/first.mmc", "6000", "",
// "", ""} still has five parameters, each in its place.
QStringList Words(const std::vector<std::string>& words) {
  QStringList list;
  for (const std::string& w : words) list << QString::fromStdString(w);
  return list;
}

// Each line: the parameters after the program's name, and the refusal's
// text (empty: accepted).
TEST(CommandLine, BadParametersAreRefusedWithALine) {
  // 5 + 110 = 115 bytes, more than the 108 that Linux gives a local socket's path. The folder /tmp
  // exists, so the length is what gets refused.
  const std::string longPath = "/tmp/" + std::string(110, 'c');
  // The refusals are fragments of the message: the one for longPath leaves out the number before "
  // байт", so the limit itself is not pinned here. Two --control cases lean on the machine:
  // /nonexistent must be missing and /etc/hostname must be a plain file.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"map/first.mmc"}, ""},
      {{"map/first.mmc", "6000", "10", "4000", "70"}, ""},
      {{"map/first.mmc", "-1"}, ""},  // the game with a window
      {{"map/first.mmc", "6000", "", "", ""}, ""},  // a service's unset variables
      {{"map/first.mmc", "6000", "10", "0"}, ""},  // any free port
      {{"map/first.mmc", "6000", "10", "65535", "5"}, ""},
      {{"map/first.mmc", "abc"}, "MATCH_TICKS (параметр 2) должен быть целым числом, а не \"abc\""},
      {{"map/first.mmc", "60OO"}, "MATCH_TICKS (параметр 2) должен быть целым числом, а не \"60OO\""},
      {{"map/first.mmc", "6000", "ten"}, "IDLE_MATCH_TICKS (параметр 3) должен быть целым числом, а не \"ten\""},
      {{"map/first.mmc", "6000", "10", "99999"},
       "PORT (параметр 4) должен быть целым числом от 0 до 65535, а не \"99999\""},
      {{"map/first.mmc", "6000", "10", "-5"}, "PORT (параметр 4) должен быть целым числом от 0 до 65535, а не \"-5\""},
      {{"map/first.mmc", "6000", "10", "4000", "0"},
       "SPEED (параметр 5) должен быть целым числом от 1 до 65535, а не \"0\""},
      {{"map/first.mmc", "6000", "10", "4000", "70ms"},
       "SPEED (параметр 5) должен быть целым числом от 1 до 65535, а не \"70ms\""},
      {{"map/first.mmc", "6000", "10", "4000", "70", "json"}, "лишние параметры начиная с \"json\""},
      {{"map/first.mmc", "6000", "--control", "/nonexistent/folder/control"},
       "--control: нет папки /nonexistent/folder"},
      {{"map/first.mmc", "6000", "--control", "/etc/hostname/control"}, "--control: /etc/hostname — не папка"},
      {{"map/first.mmc", "6000", "--control", longPath}, " байт, допустимых для пути локального сокета"},
      {{"map/first.mmc", "6000", "--control", QDir::tempPath().toStdString() + "/control"}, ""},
      {{"map/first.mmc", "6000", "--password-file"}, "после --password-file нужно значение"},
      {{"map/first.mmc", "6000", "--password-file", "/tmp/pw.dat", "--log-format", "json"}, ""},
  };
  for (const auto& [words, refusal] : cases) {
    // A fresh copy for each case, since TakeServerSwitches takes the switches and their values out
    // of the list it is given; words stays whole for the failure message.
    QStringList arguments = Words(words);
    ServerSwitches switches;
    const std::string error = TakeServerSwitches(arguments, switches);
    // An accepted line needs an exact comparison: find("") succeeds at 0 in any string, so the
    // search below would let every error through.
    if (refusal.empty()) {
      EXPECT_EQ(error, "") << QStringList(Words(words)).join(' ').toStdString();
    } else {
      EXPECT_NE(error.find(refusal), std::string::npos) << error << "\nexpected: " << refusal;
    }
  }
}

TEST(CommandLine, SwitchesLeaveThePositionalParameters) {
  // Switches stand before and between the positional parameters, and the last "10" follows a
  // switch's value: it must be left as the third parameter, not be swallowed by --log-format.
  QStringList arguments = Words({"--password-file", "/srv/pw.dat", "map/a.mmc", "6000", "--log-format", "json", "10"});
  ServerSwitches switches;
  ASSERT_EQ(TakeServerSwitches(arguments, switches), "");
  EXPECT_EQ(arguments, Words({"map/a.mmc", "6000", "10"}));
  EXPECT_EQ(switches.passwordFile, "/srv/pw.dat");
  EXPECT_EQ(switches.logFormat, "json");
  // ReadCommandLine goes by position, so it runs on what TakeServerSwitches left; here "10" comes
  // third and becomes idleMatchTicks.
  const CommandLine line = ReadCommandLine(arguments);
  EXPECT_EQ(line.matchTicks, 6000);
  EXPECT_EQ(line.idleMatchTicks, 10);
  // No fourth parameter was given, so this is the default port.
  EXPECT_EQ(line.port, 4000);
  EXPECT_EQ(DefaultPasswordFile(4001), "server-password-4001.dat");
}

// --help, -h and --version are answered wherever they stand, the first of
// them deciding; anything merely like them (a campaign, a value) is not.
TEST(CommandLine, HelpAndVersionAreAnsweredWhereverTheyStand) {
  const std::string version = std::string("prog ") + QUORVEX_VERSION + "\n";
  const struct {
    std::vector<const char*> words;  // after the program's name
    std::string printed;             // empty: not answered
  } cases[] = {
      {{}, ""},
      {{"map/a.mmc", "6000"}, ""},
      {{"-help", "--h", "help", "--versions", "-v"}, ""},
      {{"--help"}, "usage\n"},
      {{"-h"}, "usage\n"},
      {{"--version"}, version},
      {{"map/a.mmc", "6000", "--log-format", "json", "-h"}, "usage\n"},
      {{"--version", "--help"}, version},
      {{"-h", "--version"}, "usage\n"},
  };
  for (const auto& c : cases) {
    // argv[0] is the program's name, so the words under test begin at index 1. The casts only fit
    // main's char** form; the pointers lead to string literals, which must not be written through.
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (const char* word : c.words) argv.push_back(const_cast<char*>(word));
    // GoogleTest allows one capture of stdout at a time, so each pass ends its own with
    // GetCapturedStdout before the next begins.
    testing::internal::CaptureStdout();
    const std::optional<int> answered =
        AnswerHelpOrVersion(static_cast<int>(argv.size()), argv.data(), "usage\n", "prog");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.printed) << c.words.size() << " words";
    // An answered call gives 0 as the exit code, while nullopt lets the program go on:
    // "--versions" prints nothing and yields nullopt.
    EXPECT_EQ(answered, c.printed.empty() ? std::nullopt : std::optional<int>(0)) << printed;
  }
}

}  // namespace
}  // namespace quorvex
