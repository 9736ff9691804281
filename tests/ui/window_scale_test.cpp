// The window that grows: the factor a window's size gives, the chosen
// factor, full screen, and every window of the program at the same factor.
#include <gtest/gtest.h>

#include <QAction>
#include <QFontInfo>
#include <QGraphicsView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <memory>

#include "core/settings/setup_file.h"
#include "tests/game/scenario.h"
#include "tests/ui/program_windows.h"
#include "tests/ui/ui_support.h"
#include "ui/game_windows.h"
#include "ui/help_windows.h"
#include "ui/lobby_window.h"
#include "ui/main_window.h"
#include "ui/settings_window.h"
#include "ui/ui_scale.h"

namespace quorvex {
namespace {

using test::App;

// Whatever a test does, the program's factor is 1 again after it.
struct AtFactorOne {
  ~AtFactorOne() { SetUiScale(1); }
};

int PixelSize(const QWidget& w) { return QFontInfo(w.font()).pixelSize(); }

// A new font reaches the widgets by events, and their new sizes by more.
void Settle() {
  for (int i = 0; i < 4; ++i) QTest::qWait(0);
}

// Fitted, the factor follows the window's size; a chosen factor sizes the
// window and stays when the window is made smaller; the font, the menu bar
// and the status bar grow with the factor, while the client area inside the
// larger view keeps its own font (drawn larger, not set larger twice).
TEST(WindowScale, FollowsTheWindowOrTheChoice) {
  App();
  AtFactorOne reset;
  TMain w;
  w.show();
  Settle();
  ASSERT_EQ(w.ScaleChoice(), 0);
  ASSERT_EQ(w.ViewScale(), 1);
  EXPECT_EQ(w.minimumSize(), w.WindowSizeAt(1));
  EXPECT_GT(w.maximumSize().width(), w.WindowSizeAt(3).width()) << "the window can grow";
  const int font1 = PixelSize(w);
  const int memoFont1 = PixelSize(*w.memo1());
  const int status1 = w.statusBar()->height();
  const int menu1 = w.menuBar()->height();

  const struct {
    QSize size;
    int factor;
  } fitted[] = {
      {w.WindowSizeAt(2), 2},
      {w.WindowSizeAt(2) - QSize(1, 0), 1},
      {w.WindowSizeAt(3) + QSize(500, 7), 3},
      {w.WindowSizeAt(3) - QSize(0, 1), 2},
      {w.WindowSizeAt(1) + QSize(300, 300), 1},
  };
  for (const auto& c : fitted) {
    w.resize(c.size);
    Settle();
    EXPECT_EQ(w.ViewScale(), c.factor) << c.size.width() << "x" << c.size.height();
    EXPECT_EQ(UiScale(), c.factor);
    EXPECT_EQ(w.scaledView() != nullptr, c.factor > 1);
  }

  w.resize(w.WindowSizeAt(2));
  Settle();
  ASSERT_EQ(w.ViewScale(), 2);
  EXPECT_NEAR(PixelSize(w), 2 * font1, 1);
  EXPECT_EQ(w.statusBar()->height(), 2 * status1);
  // Text lines do not grow quite in step with the font: a few pixels short of twice.
  EXPECT_GE(w.menuBar()->height(), 2 * menu1 - 6);
  EXPECT_EQ(PixelSize(*w.memo1()), memoFont1) << "the log's font is drawn twice as large, not set so";

  QSignalSpy chosen(&w, &TMain::ScaleChosen);
  w.findChild<QAction*>(QStringLiteral("Scale3"))->trigger();
  Settle();
  EXPECT_EQ(chosen.value(0).value(0).toInt(), 3);
  EXPECT_EQ(w.ViewScale(), 3);
  EXPECT_EQ(w.size(), w.WindowSizeAt(3));
  w.resize(w.WindowSizeAt(1));
  Settle();
  EXPECT_EQ(w.ViewScale(), 3) << "a chosen factor is kept in a smaller window";
  w.findChild<QAction*>(QStringLiteral("Scale1"))->trigger();
  Settle();
  EXPECT_EQ(w.ViewScale(), 1);
  EXPECT_EQ(w.scaledView(), nullptr);
  EXPECT_EQ(PixelSize(w), font1);
  w.resize(w.WindowSizeAt(2));
  Settle();
  EXPECT_EQ(w.ViewScale(), 1) << "chosen 1x stays 1x in a larger window";
  w.findChild<QAction*>(QStringLiteral("ScaleFit"))->trigger();
  Settle();
  EXPECT_EQ(chosen.value(2).value(0).toInt(), 0);
  EXPECT_EQ(w.ViewScale(), 2);
  EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("ScaleFit"))->isChecked());
}

// In a window larger than the client area at its factor, the client area
// sits in the middle and the rest is black.
TEST(WindowScale, CentredOnBlack) {
  App();
  AtFactorOne reset;
  TMain w;
  w.show();
  w.resize(w.WindowSizeAt(2) + QSize(400, 200));
  Settle();
  ASSERT_EQ(w.ViewScale(), 2);
  QWidget* backdrop = w.centralWidget();
  const QImage shown = backdrop->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect client(w.scaledView()->pos(), w.scaledView()->size());
  EXPECT_EQ(client.size(), QSize(2 * 1113, 2 * (678 - 19)));
  EXPECT_NEAR(client.left(), backdrop->width() - client.right() - 1, 1);
  EXPECT_NEAR(client.top(), backdrop->height() - client.bottom() - 1, 1);
  for (const QPoint at : {QPoint(2, 2), QPoint(backdrop->width() - 3, backdrop->height() - 3),
                          QPoint(client.left() - 2, client.center().y())}) {
    EXPECT_EQ(shown.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
  }
}

// F11 makes the window full screen and takes it back; the menu's item says which.
TEST(WindowScale, F11TogglesFullScreen) {
  test::Window w;
  AtFactorOne reset;
  (void)w.main.winId();  // the window exists, not shown
  ASSERT_FALSE(w.main.isFullScreen());
  EXPECT_EQ(w.main.actionFullScreen()->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_TRUE(w.main.menuView()->actions().contains(w.main.actionFullScreen()));
  w.Key(Qt::Key_F11);
  Settle();
  EXPECT_TRUE(w.main.windowState() & Qt::WindowFullScreen);
  EXPECT_TRUE(w.main.actionFullScreen()->isChecked());
  w.Key(Qt::Key_F11);
  Settle();
  EXPECT_FALSE(w.main.windowState() & Qt::WindowFullScreen);
  EXPECT_FALSE(w.main.actionFullScreen()->isChecked());
}

using test::Program;

struct Measured {
  QSize window;
  QRect child;
  int font = 0;
};

// A window and one of its controls as they are now.
Measured Measure(QWidget& window, const char* child) {
  Measured m;
  window.ensurePolished();
  m.window = window.minimumSize() == window.maximumSize() ? window.minimumSize() : window.sizeHint();
  if (auto* w = window.findChild<QWidget*>(QString::fromLatin1(child))) {
    m.child = w->geometry();
    m.font = PixelSize(*w);
  }
  return m;
}

// The lobby, the settings window and a message box at factor 2 are twice
// as large as at 1, their controls twice as far in and as large, their
// texts twice as high; and back at 1 as they were.
TEST(WindowScale, EveryWindowTwiceAsLargeAtTwo) {
  Program p;
  AtFactorOne reset;
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8("Ошибка"),
                  QString::fromUtf8("Не удается открыть файл: map/none.mmc"), QMessageBox::Ok);
  struct Case {
    const char* name;
    QWidget* window;
    const char* child;
    Measured at1;
  } cases[] = {
      {"lobby", &p.windows->lobby(), "DoStart", {}},
      {"settings", &p.windows->settings(), "VolumeBar", {}},
      {"message box", &box, "qt_msgbox_label", {}},
  };
  for (Case& c : cases) {
    c.at1 = Measure(*c.window, c.child);
    ASSERT_FALSE(c.at1.child.isEmpty()) << c.name;
  }
  // Not shown: a shown window would open the campaign and its lobby.
  TMain& main = p.windows->main();
  main.SetViewScale(2);
  Settle();
  ASSERT_EQ(UiScale(), 2);
  for (Case& c : cases) {
    const Measured at2 = Measure(*c.window, c.child);
    const double wide = double(at2.window.width()) / c.at1.window.width();
    const double high = double(at2.window.height()) / c.at1.window.height();
    EXPECT_NEAR(wide, 2.0, 0.08) << c.name << " " << at2.window.width() << " from " << c.at1.window.width();
    EXPECT_NEAR(high, 2.0, 0.08) << c.name << " " << at2.window.height() << " from " << c.at1.window.height();
    EXPECT_NEAR(at2.font, 2 * c.at1.font, 1) << c.name;
    if (c.window != &box) {
      // Hand-placed controls: exactly twice as far in; at least twice as large.
      EXPECT_EQ(at2.child.topLeft(), 2 * c.at1.child.topLeft()) << c.name;
      EXPECT_GE(at2.child.width(), 2 * c.at1.child.width()) << c.name;
      EXPECT_EQ(at2.child.height(), 2 * c.at1.child.height()) << c.name;
    }
  }
  main.SetViewScale(1);
  Settle();
  ASSERT_EQ(UiScale(), 1);
  for (Case& c : cases) {
    const Measured back = Measure(*c.window, c.child);
    EXPECT_EQ(back.window, c.at1.window) << c.name;
    EXPECT_EQ(back.font, c.at1.font) << c.name;
    if (c.window != &box) {
      EXPECT_EQ(back.child, c.at1.child) << c.name;
    }
  }
}

// A control its window's code moves after the window was scaled is taken
// at its new place, not put back at the old one.
TEST(WindowScale, HandPlacedControlMovedByItsCode) {
  App();
  AtFactorOne reset;
  QWidget window;
  window.setFixedSize(200, 100);
  auto* button = new QPushButton(QStringLiteral("OK"), &window);
  button->setGeometry(10, 20, 60, 24);
  ScaleHandPlaced(window, 2);
  EXPECT_EQ(window.size(), QSize(400, 200));
  EXPECT_EQ(button->geometry().topLeft(), QPoint(20, 40));
  button->move(30, 20);  // the code's own place, at factor 1
  ScaleHandPlaced(window, 3);
  EXPECT_EQ(button->geometry().topLeft(), QPoint(90, 60));
  ScaleHandPlaced(window, 1);
  EXPECT_EQ(button->geometry(), QRect(30, 20, 60, 24));
  EXPECT_EQ(window.size(), QSize(200, 100));
}

}  // namespace
}  // namespace quorvex
