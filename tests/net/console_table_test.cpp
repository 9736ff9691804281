// The console's commands are one table: the operator's guide and the man
// pages list exactly its commands, with its usage and its help.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <string>
#include <utility>
#include <vector>

#include "net/operator_console.h"

namespace quorvex {
namespace {

// The source tree, from the fixtures folder the build names.
QString SourceFile(const QString& relative) {
  return QDir(QStringLiteral(QUORVEX_TEST_FIXTURES "/../..")).filePath(relative);
}

QString Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST(ConsoleTable, TheGuideHasOneRowPerCommandWithItsHelp) {
  const QString guide = Read(SourceFile(QStringLiteral("docs/operations.md")));
  ASSERT_FALSE(guide.isEmpty());
  // The table of the console's section: from its header to the first line
  // that is no row.
  const qsizetype section = guide.indexOf(QStringLiteral("### The console"));
  ASSERT_GE(section, 0);
  const QString header = QStringLiteral("| command | what it does |\n|---|---|\n");
  const qsizetype table = guide.indexOf(header, section);
  ASSERT_GE(table, 0);
  Rows documented;
  static const QRegularExpression row(QStringLiteral("^\\| `([^`]+)` \\| (.*) \\|$"));
  for (const QString& line : guide.mid(table + header.size()).split(QLatin1Char('\n'))) {
    if (!line.startsWith(QLatin1Char('|'))) break;
    const QRegularExpressionMatch m = row.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    documented.emplace_back(m.captured(1).toStdString(), m.captured(2).toStdString());
  }
  Rows commands;
  for (const ConsoleCommand& c : OperatorConsole::Commands()) commands.emplace_back(c.usage, c.help);
  EXPECT_EQ(documented, commands);
}

// ".BR status ," and ".BI kick \" SLOT\" ," after "Console commands", up
// to the line that is neither.
TEST(ConsoleTable, TheManPagesListEveryCommand) {
  std::vector<std::string> usages;
  for (const ConsoleCommand& c : OperatorConsole::Commands()) usages.emplace_back(c.usage);
  static const QRegularExpression item(QStringLiteral("^\\.B[RI] (\\S+)(?: \" ([^\"]+)\")?\\s*[,.]?$"));
  int pages = 0;
  const QDir packaging(SourceFile(QStringLiteral("packaging")));
  for (const QString& name : packaging.entryList({QStringLiteral("*.6")}, QDir::Files)) {
    const QString page = Read(packaging.filePath(name));
    const qsizetype list = page.indexOf(QStringLiteral("Console commands"));
    if (list < 0) continue;
    ++pages;
    std::vector<std::string> listed;
    const QStringList lines = page.mid(list).split(QLatin1Char('\n'));
    for (qsizetype k = 1; k < lines.size(); ++k) {
      const QRegularExpressionMatch m = item.match(lines[k]);
      if (!lines[k].startsWith(QLatin1Char('.'))) continue;  // the sentence's own words
      if (!m.hasMatch()) break;
      std::string usage = m.captured(1).toStdString();
      if (m.hasCaptured(2)) usage += " " + m.captured(2).toStdString();
      listed.push_back(usage);
      if (lines[k].endsWith(QLatin1Char('.')) || !lines[k].endsWith(QLatin1Char(','))) break;
    }
    EXPECT_EQ(listed, usages) << name.toStdString();
  }
  EXPECT_GE(pages, 1);
}

}  // namespace
}  // namespace quorvex
