// What the test programs of windows share: one QApplication (on the
// offscreen platform under CTest), made on first use and deleted when the
// last test has run, and a way to answer the next modal dialog.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <functional>
#include <ostream>

// QStrings in test failures read as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quorvex::test {

// Deletes the application after the last test, not among the exit handlers,
// where Qt's own globals may be gone.
class AppEnvironment : public ::testing::Environment {
 public:
  explicit AppEnvironment(QApplication* app) : app_(app) {}
  void TearDown() override { delete app_; }

 private:
  QApplication* app_;
};

// The application, named as the test program is.
inline QApplication& App() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  auto* app = new QApplication(argc, argv);
  ::testing::AddGlobalTestEnvironment(new AppEnvironment(app));
  // Tests close many windows; none of them ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  return *app;
}

// Waits until a modal dialog is up and hands it to answer, which must close
// it. Call before the code that opens the dialog. Deleting the returned
// timer stops the wait.
inline QPointer<QTimer> AnswerNextDialog(std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer(&App());
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    answer(dialog);
  });
  poll->start();
  return poll;
}

}  // namespace quorvex::test
