// The editor on small and large screens: the level zooms by keys, by
// Ctrl+wheel and to fit the window, clicks land on the cell drawn under them
// at every zoom, the window fits a 1280 x 720 screen with every panel in
// reach, tool keys answer wherever the focus is but in a text being typed,
// and "Save as" gives a bare name the campaign's extension.
#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

#include "core/render/level_view.h"
#include "core/world/cells.h"
#include "tests/editor/editor_support.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/object_fields_panel.h"
#include "ui/editor/object_palette.h"
#include "ui/editor/script_pane.h"
#include "ui/editor/structure_panel.h"

namespace quorvex::editor::test {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

const EdLevel& Shown(Editor& e) { return *e.canvas().CurrentLevel(); }

// Widget pixel of a cell at a zoom, worked out here from the cell size
// (fx, fy: where in the cell, 0 its top left corner, 1 its bottom right).
QPoint PixelOf(QPoint cell, double zoom, double fx = 0.5, double fy = 0.5) {
  const double size = CellSize * zoom;
  return QPoint(static_cast<int>(std::floor((cell.x() - 1 + fx) * size)),
                static_cast<int>(std::floor((cell.y() - 1 + fy) * size)));
}

void ClickAt(QWidget& canvas, QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(&canvas, button, Qt::NoModifier, pixel);
  QTest::mouseRelease(&canvas, button, Qt::NoModifier, pixel);
}

void Wheel(QWidget& canvas, QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
  QWheelEvent wheel(QPointF(at), canvas.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&canvas, &wheel);
}

// The cells of the shown level that are walls.
std::vector<QPoint> Walls(Editor& e) {
  std::vector<QPoint> out;
  for (int x = 2; x < LevelWidth; ++x) {
    for (int y = 2; y < LevelHeight; ++y) {
      if (IsSubset(CellWall, CellOf(Shown(e), x, y))) out.emplace_back(x, y);
    }
  }
  return out;
}

TEST(CanvasZoom, KeysStepThroughTheZoomsAndTheCanvasGrowsWithThem) {
  Editor e;
  LevelCanvas& canvas = e.canvas();
  ASSERT_DOUBLE_EQ(canvas.zoom(), 1.0);
  const double larger[] = {1.25, 1.5, 2.0, 2.5, 3.0, 4.0, 4.0};
  for (const double z : larger) {
    QTest::keyClick(&e.window, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(canvas.zoom(), z);
    EXPECT_EQ(canvas.size(), QSize(std::lround(ViewWidth * z), std::lround(ViewHeight * z)));
  }
  EXPECT_TRUE(e.window.findChild<QLabel*>(QStringLiteral("ZoomInfo"))->text().contains(QStringLiteral("400%")));
  QTest::keyClick(&e.window, Qt::Key_1, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 1.0);
  const double smaller[] = {0.75, 2.0 / 3, 0.5, 1.0 / 3, 0.25, 0.25};
  for (const double z : smaller) {
    QTest::keyClick(&e.window, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(canvas.zoom(), z);
  }
  // Ctrl and the plus key as a keyboard without a separate "=" sends it.
  QTest::keyClick(&e.window, Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 1.0 / 3);
}

// A click anywhere inside a cell's square, at any zoom, paints that cell and
// no other: near each corner of the square and at its centre.
TEST(CanvasZoom, ClicksLandOnTheCellDrawnUnderThemAtEveryZoom) {
  struct Case {
    double zoom;
    QPoint cell;
  };
  const Case cases[] = {{0.25, {2, 2}}, {0.5, {17, 9}}, {2.0 / 3, {38, 22}}, {1.0, {5, 5}},
                        {1.5, {20, 12}}, {3.0, {31, 3}}, {4.0, {2, 21}}};
  const std::pair<double, double> spots[] = {{0.5, 0.5}, {0.05, 0.05}, {0.95, 0.05}, {0.05, 0.95}, {0.95, 0.95}};
  for (const Case& c : cases) {
    for (const auto& [fx, fy] : spots) {
      Editor e;
      e.window.ChooseTool(Tool::Pencil);
      e.canvas().SetZoom(c.zoom);
      ASSERT_DOUBLE_EQ(e.canvas().zoom(), c.zoom);
      ClickAt(e.canvas(), PixelOf(c.cell, c.zoom, fx, fy));
      EXPECT_EQ(Walls(e), std::vector<QPoint>{c.cell}) << "zoom " << c.zoom << " at " << fx << ", " << fy;
      // The status bar names the cell under the mouse.
      QMouseEvent move(QEvent::MouseMove, QPointF(PixelOf(c.cell, c.zoom, fx, fy)),
                       e.canvas().mapToGlobal(QPointF(PixelOf(c.cell, c.zoom, fx, fy))), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(&e.canvas(), &move);
      EXPECT_TRUE(e.window.cellInfo()->text().startsWith(U("Клетка (%1, %2)").arg(c.cell.x()).arg(c.cell.y())))
          << e.window.cellInfo()->text().toStdString();
    }
  }
}

// The picture follows the zoom: at 3x the wall cell is a 72-pixel square of
// the wall's colour where at 1x it was 24.
TEST(CanvasZoom, ThePictureIsDrawnAtTheZoom) {
  Editor e;
  e.window.ChooseTool(Tool::Pencil);
  e.Click({10, 10});
  e.canvas().SetZoom(3.0);
  QImage shown = e.canvas().grab().toImage();
  ASSERT_EQ(shown.size(), QSize(ViewWidth * 3, ViewHeight * 3));
  QImage plain(ViewWidth, ViewHeight, QImage::Format_RGB32);
  QPainter painter(&plain);
  e.canvas().PaintInto(painter);
  painter.end();
  // Inside the wall cell (away from the grid lines and the hover frame) the
  // zoomed picture holds the colour of the plain one, pixel for pixel scaled.
  int compared = 0;
  for (int dy = 3; dy < 21; dy += 4) {
    for (int dx = 3; dx < 21; dx += 4) {
      const QRgb want = plain.pixel(9 * CellSize + dx, 9 * CellSize + dy);
      EXPECT_EQ(shown.pixel(3 * (9 * CellSize + dx) + 1, 3 * (9 * CellSize + dy) + 1), want) << dx << "," << dy;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 25);
}

TEST(CanvasZoom, CtrlWheelZoomsAboutTheMouseAndAPlainWheelScrolls) {
  Editor e;
  e.window.resize(900, 600);
  LevelCanvas& canvas = e.canvas();
  QScrollArea* view = e.window.levelView();
  QApplication::processEvents();
  const QPoint at = PixelOf({12, 8}, 1.0, 0.25, 0.75);
  const QPoint inViewport = canvas.mapTo(view->viewport(), at);

  Wheel(canvas, at, -120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 1.0) << "a wheel without Ctrl does not zoom";

  Wheel(canvas, at, 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 1.25);
  Wheel(canvas, canvas.mapFrom(view->viewport(), inViewport), 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 1.5);
  QApplication::processEvents();
  // The cell under the mouse is the one it was over before the zoom.
  EXPECT_EQ(canvas.CellAt(QPointF(canvas.mapFrom(view->viewport(), inViewport))), QPoint(12, 8));
  EXPECT_GT(view->horizontalScrollBar()->value(), 0);

  Wheel(canvas, canvas.mapFrom(view->viewport(), inViewport), -120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(canvas.zoom(), 1.25);
}

// "Fit" makes the level as large as the view allows, whole and centred,
// on a small window and on a large one.
TEST(CanvasZoom, FitToWindowShowsTheWholeLevelCentred) {
  for (const QSize size : {QSize(1024, 600), QSize(1900, 1040)}) {
    Editor e;
    e.window.resize(size);
    QApplication::processEvents();
    QTest::keyClick(&e.window, Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();
    QScrollArea* view = e.window.levelView();
    const QSize area = view->viewport()->size();
    const QRect shown = e.canvas().geometry();
    EXPECT_LE(shown.width(), area.width()) << size.width();
    EXPECT_LE(shown.height(), area.height()) << size.width();
    // One side fills the view (to a pixel of rounding).
    EXPECT_TRUE(area.width() - shown.width() <= 2 || area.height() - shown.height() <= 2)
        << shown.width() << "x" << shown.height() << " in " << area.width() << "x" << area.height();
    EXPECT_LE(std::abs(shown.center().x() - area.width() / 2), 2);
    EXPECT_LE(std::abs(shown.center().y() - area.height() / 2), 2);
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view->verticalScrollBar()->isVisible());
    if (size.width() > 1500) {
      EXPECT_GT(e.canvas().zoom(), 1.0);
    }
    if (size.width() < 1100) {
      EXPECT_LT(e.canvas().zoom(), 1.0);
    }
  }
}

// The program opens the editor with the level fitted to the view it gets.
TEST(CanvasZoom, TheEditorOpensWithTheLevelFitted) {
  EditorWindow window(ShippedCatalogue(), QString::fromStdString(BuiltGameDir()));
  // Large enough that the panels leave the level more than its smallest zoom.
  window.resize(1400, 900);
  window.ShowFitted();
  QTest::qWait(20);
  const QSize area = window.levelView()->viewport()->size();
  EXPECT_LT(window.canvas().zoom(), 1.0);
  EXPECT_LE(window.canvas().width(), area.width());
  EXPECT_LE(window.canvas().height(), area.height());
  EXPECT_TRUE(area.width() - window.canvas().width() <= 2 || area.height() - window.canvas().height() <= 2);
}

// On a 1280 x 720 screen (less a task bar and the window's frame) every
// panel has room to be used and none lies over the level.
TEST(EditorSize, TheWindowFitsA1280x720ScreenWithEveryPanelUsable) {
  Editor e;
  const QSize screen(1280, 720);
  const QSize room = screen - QSize(16, 40 + 32);  // frame, title and a task bar
  EXPECT_LE(e.window.minimumSizeHint().width(), room.width());
  EXPECT_LE(e.window.minimumSizeHint().height(), room.height());
  e.window.resize(room);
  QApplication::processEvents();
  EXPECT_EQ(e.window.size(), room);

  const QRect level = e.window.levelView()->geometry();
  EXPECT_GE(level.width(), 360);
  EXPECT_GE(level.height(), 220);
  for (const char* name : {"StructureDock", "PaletteDock", "InspectorDock", "ProblemsDock"}) {
    auto* dock = e.window.findChild<QDockWidget*>(QString::fromLatin1(name));
    ASSERT_NE(dock, nullptr) << name;
    EXPECT_TRUE(dock->isVisible()) << name;
    EXPECT_GE(dock->width(), 150) << name;
    EXPECT_GE(dock->height(), 100) << name;
    EXPECT_FALSE(dock->geometry().intersects(level)) << name;
    EXPECT_TRUE(e.window.rect().contains(dock->geometry())) << name;
  }
  // The palette's list still shows several kinds.
  EXPECT_GE(e.window.palette().list()->viewport()->height(), 3 * 34);
  // Fit, and the level shows whole at this size.
  e.window.FitLevel();
  QApplication::processEvents();
  EXPECT_LE(e.canvas().width(), e.window.levelView()->viewport()->width());
  EXPECT_LE(e.canvas().height(), e.window.levelView()->viewport()->height());
}

TEST(EditorSize, TheWindowIsNeverLargerThanItsScreen) {
  Editor e;
  const QScreen* screen = e.window.screen();
  ASSERT_NE(screen, nullptr);
  const QSize room = screen->availableGeometry().size();
  EXPECT_LE(e.window.frameGeometry().width(), room.width());
  EXPECT_LE(e.window.frameGeometry().height(), room.height());
}

// Tool and terrain keys answer with the focus anywhere in the window, but a
// line or text being typed into keeps its letters and digits.
TEST(ToolKeys, WorkWheneverTheWindowHasTheFocusButNotWhileTyping) {
  struct Case {
    const char* where;
    std::function<QWidget*(Editor&)> focus;
    bool typing;
  };
  const Case cases[] = {
      {"level", [](Editor& e) -> QWidget* { return &e.canvas(); }, false},
      {"palette list", [](Editor& e) -> QWidget* { return e.window.palette().list(); }, false},
      {"structure tree", [](Editor& e) -> QWidget* { return e.window.structure().tree(); }, false},
      {"problems", [](Editor& e) -> QWidget* { return e.window.problems(); }, false},
      {"palette search", [](Editor& e) -> QWidget* { return e.window.palette().search(); }, true},
      {"map description", [](Editor& e) -> QWidget* { return e.window.structure().description(); }, true},
      {"script", [](Editor& e) -> QWidget* { return e.window.scriptPane().editor(); }, true},
  };
  for (const Case& c : cases) {
    Editor e;
    QWidget* target = c.focus(e);
    if (c.typing) target->parentWidget()->show();
    target->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), target) << c.where;
    QTest::keyClick(target, Qt::Key_L);
    QTest::keyClick(target, Qt::Key_2);
    if (c.typing) {
      EXPECT_EQ(e.canvas().tool(), Tool::Select) << c.where;
      EXPECT_EQ(e.canvas().terrain(), Terrain::Wall) << c.where;
      QString typed;
      if (auto* line = qobject_cast<QLineEdit*>(target)) typed = line->text();
      if (auto* text = qobject_cast<QPlainTextEdit*>(target)) typed = text->toPlainText();
      EXPECT_TRUE(typed.contains(QStringLiteral("l2"))) << c.where << ": " << typed.toStdString();
    } else {
      EXPECT_EQ(e.canvas().terrain(), Terrain::Water) << c.where;
      EXPECT_EQ(e.canvas().tool(), Tool::Line) << c.where;
      EXPECT_TRUE(e.window.action("ToolLine")->isChecked()) << c.where;
    }
  }
}

TEST(SaveAs, ABareNameGetsTheCampaignExtension) {
  struct Case {
    const char* given;
    const char* saved;
  };
  for (const Case& c : {Case{"proba", "proba.mmc"}, Case{"proba.mmc", "proba.mmc"}, Case{"old.map", "old.map"},
                        Case{"dir.v2/proba", "dir.v2/proba.mmc"}, Case{"", ""}}) {
    EXPECT_EQ(WithCampaignSuffix(QString::fromUtf8(c.given)), QString::fromUtf8(c.saved)) << c.given;
  }

  // Through the menu and its dialog: "proba" becomes proba.mmc with its
  // script beside it as proba.mmc.txt, and nothing named without the extension.
  Editor e;
  e.window.document().NewCampaign();
  ASSERT_TRUE(EditScript(e.window.document(), "msg 'hi';"));
  QTemporaryDir dir;
  const QString bare = dir.filePath(QStringLiteral("proba"));
  QPointer<QTimer> confirm;
  AnswerNextDialog([&](QWidget* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    // The check may ask whether to save a campaign with problems: yes.
    confirm = AnswerNextDialog([](QWidget* box) {
      if (auto* question = qobject_cast<QMessageBox*>(box)) question->button(QMessageBox::Yes)->click();
    });
    files->selectFile(bare);
    static_cast<QDialog*>(files)->accept();
  });
  e.Trigger("SaveAs");
  delete confirm.data();
  EXPECT_TRUE(QFile::exists(bare + QStringLiteral(".mmc")));
  EXPECT_EQ(FileBytes(bare + QStringLiteral(".mmc.txt")), "msg 'hi';");
  EXPECT_FALSE(QFile::exists(bare));
  EXPECT_FALSE(QFile::exists(bare + QStringLiteral(".txt")));
  EXPECT_EQ(e.window.document().path(), bare + QStringLiteral(".mmc"));
}

}  // namespace
}  // namespace quorvex::editor::test
