// Qt's own warnings on a server whose event log is JSON: they come as event
// lines too, so that standard error stays a stream of JSON.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>

#include "net/event_log.h"

namespace quorvex {
namespace {

// What the code run by `body` writes on standard error (file descriptor 2).
template <typename Body>
QByteArray StandardErrorOf(Body body) {
  QTemporaryFile file;
  if (!file.open()) return "cannot open a temporary file";
  std::fflush(stderr);
  const int saved = ::dup(2);
  ::dup2(file.handle(), 2);
  body();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  file.seek(0);
  return file.readAll();
}

TEST(QtMessages, ComeAsJsonEventLinesWithTheirLevel) {
  const QByteArray err = StandardErrorOf([] {
    WriteQtMessagesAsJson();
    qWarning("a \"quoted\" note\nover two lines");
    qDebug("a debug note");
    qInstallMessageHandler(nullptr);
  });
  const QList<QByteArray> lines = err.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << err.toStdString();
  const struct {
    const char* level;
    const char* message;
  } expected[] = {{"warning", "a \"quoted\" note\nover two lines"}, {"debug", "a debug note"}};
  for (int i = 0; i < 2; ++i) {
    QJsonParseError error{};
    const QJsonObject event = QJsonDocument::fromJson(lines[i], &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
    EXPECT_EQ(event.value("event").toString(), QStringLiteral("qt_message"));
    EXPECT_EQ(event.value("level").toString(), QString::fromLatin1(expected[i].level));
    EXPECT_EQ(event.value("message").toString(), QString::fromLatin1(expected[i].message));
    EXPECT_TRUE(event.value("time").toString().endsWith('Z'));
  }
}

}  // namespace
}  // namespace quorvex
