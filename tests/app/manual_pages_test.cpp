// Every program's --help and its manual page name the same switches: a
// switch added to a program without a word in its page, or a page that
// still describes a switch the program has dropped, fails here. The pages
// are the ones the install ships (compressed by the build).
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include <set>
#include <string>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

// The switches a text names: --word-with-dashes, and -h standing alone.
std::set<std::string> SwitchesIn(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("(?<![\\w-])(--[a-z][a-z0-9-]*[a-z0-9]|-h)(?![\\w-])"));
  std::set<std::string> switches;
  for (auto it = pattern.globalMatch(text); it.hasNext();) switches.insert(it.next().captured(1).toStdString());
  return switches;
}

std::string Listed(const std::set<std::string>& switches) {
  std::string text;
  for (const std::string& s : switches) text += " " + s;
  return text.empty() ? " (none)" : text;
}

struct Output {
  int status = -1;
  QByteArray out, err;
};

Output Capture(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  Output output;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return output;
  }
  output.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  output.out = process.readAllStandardOutput();
  output.err = process.readAllStandardError();
  return output;
}

// The page as man reads it, with roff's escaped dashes as plain ones.
QString ManualPage(const std::string& program) {
  const Output page = Capture(QStringLiteral("gzip"), {QStringLiteral("-dc"), QString::fromStdString(
                                                       std::string(QUORVEX_TEST_BUILD_DIR) + "/man/" + program + ".6.gz")});
  if (page.status != 0) return {};
  return QString::fromUtf8(page.out).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

TEST(ManualPages, NameEverySwitchOfTheirProgramAndNoOther) {
  for (const std::string program : {"quorvex", "quorvex-server", "quorvex-sim", "quorvex-bot"}) {
    const Output help = Capture(QString::fromStdString(test::BuiltGameDir() + "/" + program), {QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0) << program << "\n" << help.err.toStdString();
    const std::set<std::string> helped = SwitchesIn(QString::fromUtf8(help.out));
    const QString page = ManualPage(program);
    ASSERT_FALSE(page.isEmpty()) << program << ": no manual page";
    const std::set<std::string> documented = SwitchesIn(page);
    // Both read something: the switches every program has.
    for (const char* common : {"--help", "-h", "--version"}) {
      EXPECT_TRUE(helped.count(common)) << program << " --help lacks " << common;
    }
    std::set<std::string> notInPage, notInHelp;
    for (const std::string& s : helped) {
      if (!documented.count(s)) notInPage.insert(s);
    }
    for (const std::string& s : documented) {
      if (!helped.count(s)) notInHelp.insert(s);
    }
    EXPECT_TRUE(notInPage.empty()) << program << ": in --help, not in " << program << "(6):" << Listed(notInPage);
    EXPECT_TRUE(notInHelp.empty()) << program << ": in " << program << "(6), not in --help:" << Listed(notInHelp);
    // The page's header names the version the program says it is.
    const Output version = Capture(QString::fromStdString(test::BuiltGameDir() + "/" + program), {QStringLiteral("--version")});
    EXPECT_EQ(version.out.toStdString(), program + " " + QUORVEX_VERSION + "\n");
    EXPECT_TRUE(page.contains(QStringLiteral("\"Quorvex %1\"").arg(QStringLiteral(QUORVEX_VERSION))))
        << program << "(6) does not name version " << QUORVEX_VERSION;
  }
}

// What the comparison rests on: the switches found in a text, dashes of
// roff already undone.
TEST(ManualPages, SwitchesAreReadAsWholeWords) {
  const struct {
    const char* text;
    std::set<std::string> expected;
  } cases[] = {
      {"  --game-dir DIR    where pic/ is", {"--game-dir"}},
      {"  --help, -h        this text; --version: the version", {"--help", "-h", "--version"}},
      {".BI --log-format \" text\" | json", {"--log-format"}},
      {"quorvex-sim -- x-h -hx --X a--b --tail-", {}},
      {"\"--input FILE\" (--ticks N)", {"--input", "--ticks"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SwitchesIn(QString::fromUtf8(c.text)), c.expected) << c.text;
}

}  // namespace
}  // namespace quorvex
