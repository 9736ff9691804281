// The server soak script (scripts/soak-server.sh), run short: a soak passes
// only on a sound text log and replay, and one that fails keeps its files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <map>

#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

struct ScriptRun {
  int status = -1;
  std::string out;
};

// Runs the soak script with these settings; its kept folders go under tmp.
ScriptRun RunSoak(const QStringList& arguments, const std::map<QString, QString>& settings, const std::string& tmp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp));
  for (const auto& [name, value] : settings) env.insert(name, value);
  QProcess script;
  script.setProcessEnvironment(env);
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start(QStringLiteral("sh"), QStringList{QStringLiteral(QUORVEX_TEST_FIXTURES "/../../scripts/soak-server.sh")} + arguments);
  ScriptRun run;
  if (!script.waitForFinished(120000)) {
    script.kill();
    script.waitForFinished();
  } else {
    run.status = script.exitCode();
  }
  run.out = script.readAll().toStdString();
  return run;
}

// The folder the script says it kept; empty when it says none.
QString KeptFolder(const std::string& out) {
  const auto match =
      QRegularExpression(QStringLiteral("the soak's files are kept in (\\S+)")).match(QString::fromStdString(out));
  return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

const QString BuildDir = QStringLiteral(QUORVEX_TEST_BUILD_DIR);

TEST(SoakScript, ChecksTheSavedLogAndReplayAndKeepsTheFilesOfAFailure) {
  test::TempGameDir tmp;
  const std::map<QString, QString> shortSoak = {{QStringLiteral("TICKS"), QStringLiteral("200")},
                                                {QStringLiteral("BOTS"), QStringLiteral("2")}};

  // A short soak that passes; its folder kept on request.
  auto keep = shortSoak;
  keep[QStringLiteral("KEEP")] = QStringLiteral("1");
  const ScriptRun passed = RunSoak({BuildDir}, keep, tmp.Path());
  ASSERT_EQ(passed.status, 0) << passed.out;
  EXPECT_NE(passed.out.find("soak passed"), std::string::npos) << passed.out;
  EXPECT_NE(passed.out.find("recorded hashes matched"), std::string::npos) << passed.out;
  const QString kept = KeptFolder(passed.out);
  ASSERT_FALSE(kept.isEmpty()) << passed.out;
  QDir logs(kept + QStringLiteral("/Log"));
  const QStringList replays = logs.entryList({QStringLiteral("*.qvr")}, QDir::Files);
  const QStringList texts = logs.entryList({QStringLiteral("*.txt")}, QDir::Files);
  ASSERT_EQ(replays.size(), 1) << logs.entryList().join(' ').toStdString();
  ASSERT_GE(texts.size(), 1) << logs.entryList().join(' ').toStdString();
  // Its files were taken out of the program's Log folder.
  EXPECT_TRUE(QDir(QString::fromStdString(test::BuiltGameDir() + "/Log"))
                  .entryList({QStringLiteral("*") + QDir(kept).dirName() + QStringLiteral("*")})
                  .isEmpty());

  // The same checks on the kept folder: sound as it is; a damaged or cut off
  // replay, an empty or a missing text log fail them.
  const QString replay = logs.filePath(replays[0]);
  const QString text = logs.filePath(texts[0]);
  const QByteArray replayBytes = ReadAll(replay);
  std::map<QString, QByteArray> textBytes;
  for (const QString& name : texts) textBytes[name] = ReadAll(logs.filePath(name));
  const ScriptRun sound = RunSoak({QStringLiteral("--check"), kept, BuildDir}, {}, tmp.Path());
  EXPECT_EQ(sound.status, 0) << sound.out;

  QByteArray damaged = replayBytes;
  for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 4; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  const std::pair<const char*, std::function<void()>> faults[] = {
      {"damaged replay", [&] { WriteAll(replay, damaged); }},
      {"cut off replay", [&] { WriteAll(replay, replayBytes.left(replayBytes.size() / 2)); }},
      {"empty text log", [&] { WriteAll(text, {}); }},
      {"no text log", [&] {
         for (const QString& name : texts) logs.remove(name);
       }},
  };
  for (const auto& [fault, apply] : faults) {
    apply();
    const ScriptRun check = RunSoak({QStringLiteral("--check"), kept, BuildDir}, {}, tmp.Path());
    EXPECT_EQ(check.status, 1) << fault << "\n" << check.out;
    EXPECT_NE(check.out.find("saved files FAILED"), std::string::npos) << fault << "\n" << check.out;
    ASSERT_TRUE(WriteAll(replay, replayBytes));
    for (const auto& [name, bytes] : textBytes) ASSERT_TRUE(WriteAll(logs.filePath(name), bytes));
  }

  // A soak that fails (the bots refuse to start) keeps its folder, with the
  // server's events, text log and replay of its clean stop.
  auto failing = shortSoak;
  failing[QStringLiteral("BOTS")] = QStringLiteral("17");
  const ScriptRun failed = RunSoak({BuildDir}, failing, tmp.Path());
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("soak FAILED"), std::string::npos) << failed.out;
  const QString evidence = KeptFolder(failed.out);
  ASSERT_FALSE(evidence.isEmpty()) << failed.out;
  EXPECT_NE(evidence, kept);
  EXPECT_TRUE(ReadAll(evidence + QStringLiteral("/events.jsonl")).contains("\"event\":\"stop\""));
  EXPECT_EQ(QDir(evidence + QStringLiteral("/Log")).entryList({QStringLiteral("*.qvr")}, QDir::Files).size(), 1);
}

}  // namespace
}  // namespace quorvex
