// The message log under the game view keeps showing its newest line while
// the player reads there, and stays put (with a mark) while he reads higher up.
#include "ui/log_follower.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include "core/world/text.h"
#include "tests/ui/ui_support.h"

namespace quorvex {
namespace {

// The window's log, `lines` lines of it (Windows-1251, CR LF).
std::string LogOf(int lines) {
  std::string text;
  for (int n = 1; n <= lines; ++n) text += Cp1251FromUtf8("Строка ") + std::to_string(n) + "\r\n";
  return text;
}

struct ShownLog {
  // The campaign of parameter 1 opens on the first show, without a dialog.
  test::Window w{{QStringLiteral("@t")}};
  QPlainTextEdit& memo = *w.main.memo1();
  QScrollBar& bar = *memo.verticalScrollBar();
  LogFollower* follower = memo.findChild<LogFollower*>();
  QToolButton* mark = memo.findChild<QToolButton*>(QStringLiteral("NewLinesMark"));

  ShownLog() {
    w.main.show();
    QCoreApplication::processEvents();
  }
  void Show(int lines) {
    w.main.ShowLog(LogOf(lines));
    QCoreApplication::processEvents();
  }
  bool AtEnd() const { return bar.value() == bar.maximum(); }
};

TEST(LogFollower, FollowsNewLinesUnlessTheReaderScrolledUp) {
  ShownLog log;
  ASSERT_NE(log.follower, nullptr);
  ASSERT_NE(log.mark, nullptr);
  log.Show(30);
  ASSERT_GT(log.bar.maximum(), 0) << "the fixture's log must not fit into the view";
  EXPECT_TRUE(log.AtEnd());
  log.Show(31);
  EXPECT_TRUE(log.AtEnd());
  EXPECT_TRUE(log.mark->isHidden());

  // The reader goes up: new lines leave him where he is and raise the mark.
  log.bar.setValue(3);
  EXPECT_FALSE(log.follower->Following());
  log.Show(36);
  EXPECT_EQ(log.bar.value(), 3);
  EXPECT_FALSE(log.AtEnd());
  EXPECT_TRUE(log.follower->NewLinesMarked());
  EXPECT_FALSE(log.mark->isHidden());

  // Back at the end by hand: the mark goes, and the view follows again.
  log.bar.setValue(log.bar.maximum());
  EXPECT_TRUE(log.mark->isHidden());
  log.Show(40);
  EXPECT_TRUE(log.AtEnd());

  // A click on the mark goes to the end as well.
  log.bar.setValue(0);
  log.Show(44);
  ASSERT_FALSE(log.mark->isHidden());
  log.mark->click();
  EXPECT_TRUE(log.AtEnd());
  EXPECT_TRUE(log.mark->isHidden());
  log.Show(50);
  EXPECT_TRUE(log.AtEnd());
}

// A new game clears the log: a reader who was up in the old one sees the
// new one from its end.
TEST(LogFollower, AClearedLogIsFollowedFromItsEnd) {
  ShownLog log;
  log.Show(30);
  log.bar.setValue(0);
  log.Show(32);
  ASSERT_TRUE(log.follower->NewLinesMarked());
  log.Show(0);
  EXPECT_TRUE(log.mark->isHidden());
  EXPECT_TRUE(log.follower->Following());
  log.Show(25);
  EXPECT_TRUE(log.AtEnd());
}

}  // namespace
}  // namespace quorvex
