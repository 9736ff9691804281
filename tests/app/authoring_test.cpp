// The examples of the authors' guide run as printed: each campaign with its
// script and input goes through the simulator, which must print exactly the
// log (or the error) that the guide shows.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <string>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

// Blocks "```KIND NAME" ... "```" of the guide, by name and kind.
using Examples = std::map<std::string, std::map<std::string, std::string>>;

Examples ReadExamples() {
  QFile file(QStringLiteral(QUORVEX_TEST_FIXTURES "/../../docs/authoring.md"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(file.readAll());
  static const QRegularExpression block(QStringLiteral("```(mmc|script|input|log|err) (\\w+)\\n(.*?)```"),
                                        QRegularExpression::DotMatchesEverythingOption);
  Examples out;
  for (auto it = block.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out[m.captured(2).toStdString()][m.captured(1).toStdString()] = m.captured(3).toStdString();
  }
  return out;
}

// UTF-8 with LF as the guide has it -> the game's Windows-1251 with CR LF.
std::string GameText(const std::string& utf8) {
  std::string crlf;
  for (char c : utf8) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return test::W(crlf.c_str());
}

TEST(AuthoringGuide, ExamplesRunAsPrinted) {
  const Examples examples = ReadExamples();
  ASSERT_GE(examples.size(), 5u);
  for (const auto& [name, blocks] : examples) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(blocks.count("mmc")) << "an example without a campaign";
    ASSERT_TRUE(blocks.count("log") + blocks.count("err") == 1) << "an example says what it prints";
    test::TempGameDir dir;
    dir.Write("map/" + name + ".mmc", GameText(blocks.at("mmc")));
    if (blocks.count("script")) dir.Write("map/" + name + ".mmc.txt", GameText(blocks.at("script")));
    QStringList arguments = {QString::fromStdString(dir.PathOf("map/" + name + ".mmc")), QStringLiteral("--log")};
    if (blocks.count("input")) {
      dir.Write("input.txt", blocks.at("input"));
      int last = 0;
      for (const QString& line : QString::fromStdString(blocks.at("input")).split('\n', Qt::SkipEmptyParts)) {
        last = std::max(last, line.section(' ', 0, 0).toInt());
      }
      arguments << QStringLiteral("--input") << QString::fromStdString(dir.PathOf("input.txt"))
                << QStringLiteral("--ticks") << QString::number(last + 10);
    }
    QProcess sim;
    sim.start(QString::fromStdString(test::BuiltGameDir() + "/quorvex-sim"), arguments);
    ASSERT_TRUE(sim.waitForFinished(60000));
    const std::string out = sim.readAllStandardOutput().toStdString();
    const std::string err = test::WithoutSanitizerNotes(sim.readAllStandardError().toStdString());
    if (blocks.count("log")) {
      EXPECT_EQ(sim.exitCode(), 0) << err;
      EXPECT_EQ(err, "");
      EXPECT_EQ(out, blocks.at("log"));
    } else {
      EXPECT_EQ(sim.exitCode(), 1);
      EXPECT_EQ(err, blocks.at("err"));
    }
  }
}

}  // namespace
}  // namespace quorvex
