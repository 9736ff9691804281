// The main window drawn at whole scales: pictures pixel by pixel, the window
// as much larger, and back at 1x as it was.
#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include "tests/ui/ui_support.h"
#include "ui/game_view.h"
#include "ui/main_window.h"

namespace quorvex {
namespace {

// A picture in which every pixel differs from its neighbours.
QImage Pattern() {
  QImage picture(GameView::PictureWidth, GameView::PictureHeight, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x + y) * 11) & 255));
  return picture;
}

TEST(ViewScale, TwiceAsLargePixelByPixel) {
  test::App();
  TMain w;
  const QImage picture = Pattern();
  w.gameView()->SetPicture(&picture);
  w.show();
  QTest::qWait(0);
  const int menu = w.menuBar()->sizeHint().height();

  w.SetViewScale(2);
  QTest::qWait(0);
  EXPECT_EQ(w.ViewScale(), 2);
  EXPECT_EQ(w.size(), w.WindowSizeAt(2));
  EXPECT_EQ(w.size(), QSize(2 * 1113, 2 * (menu + 678)));
  ASSERT_NE(w.scaledView(), nullptr);
  EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("Scale2"))->isChecked());
  const QImage shown = w.scaledView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(2 * 1113, 2 * (678 - 19)));
  // The view sits at (162, 1) of the client area: at 2x each of its pixels
  // is a 2 x 2 block from (324, 2) on.
  const QPoint origin = w.gameView()->pos() * 2;
  int wrong = 0;
  for (int y = 0; y < picture.height(); y += 7) {
    for (int x = 0; x < picture.width(); x += 5) {
      for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
        const QPoint at = origin + QPoint(2 * x, 2 * y) + d;
        if (shown.pixel(at) != picture.pixel(x, y) && ++wrong <= 5) {
          ADD_FAILURE() << "picture pixel " << x << "," << y << " at " << at.x() << "," << at.y() << ": "
                        << std::hex << shown.pixel(at) << " instead of " << picture.pixel(x, y);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The message log is drawn larger too: its box covers twice the width.
  const QPoint memoCorner = (w.memo1()->geometry().bottomRight() - QPoint(30, 30)) * 2;
  EXPECT_EQ(shown.pixel(memoCorner), qRgb(0, 0, 0)) << "the log's black ground";

  w.SetViewScale(1);
  QTest::qWait(0);
  EXPECT_EQ(w.scaledView(), nullptr);
  EXPECT_EQ(w.size(), QSize(1113, menu + 678));
  EXPECT_EQ(w.centralWidget(), w.gameView()->parentWidget()->parentWidget());
  EXPECT_EQ(w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")), w.memo1());  // a child of the window again
  const QImage back = w.gameView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(back.pixel(100, 100), picture.pixel(100, 100));
  w.gameView()->SetPicture(nullptr);
}

// The factor for a screen's free area or a window's size: the menu bar (22
// high at 1) and the client area both grow with the factor, so a window at
// factor f is f * 1113 by f * (22 + 678).
TEST(ViewScale, ChosenFromTheScreenOrTheWindow) {
  const int menu = 22;
  const struct {
    QSize screen;
    int scale;
  } cases[] = {
      {{1366, 768}, 1},  {{1920, 1080}, 1}, {{2560, 1440}, 2}, {{2226, 1400}, 2}, {{2226, 1399}, 1},
      {{2225, 1400}, 1}, {{3840, 2160}, 3}, {{3339, 2100}, 3}, {{3339, 2099}, 2}, {{3338, 2160}, 2},
      {{1113, 700}, 1},  {{1280, 720}, 1},  {{7680, 4320}, 6}, {{800, 600}, 1},   {{0, 0}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TMain::ScaleForScreen(c.screen, menu), c.scale) << c.screen.width() << "x" << c.screen.height();
  }
}

}  // namespace
}  // namespace quorvex
