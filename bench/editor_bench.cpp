// The campaign editor: a repaint while objects are dragged over a full
// level (every cell holds an object), a flood fill of a whole level as the
// fill tool does it (cells, undo step, new picture), opening and saving the
// largest shipped campaign, starting a test play, and F8's check of the
// largest shipped script.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "core/render/level_view.h"
#include "core/world/cells.h"
#include "tests/support/fixtures.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/level_canvas.h"
#include "ui/editor/level_picture.h"
#include "ui/editor/script_check.h"
#include "ui/editor/script_pane.h"
#include "ui/editor/terrain_tools.h"
#include "ui/editor/test_play_window.h"

namespace quorvex::editor {
namespace {

// The canvas is a widget: the program needs a QApplication before any other
// benchmark makes a QGuiApplication. It lives until the program ends.
const bool AppReady = [] {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "quorvex-bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return true;
}();

// A level with a wall pattern, water and mist bands and an object on every
// cell, of kinds from every group.
EdLevel FullLevel() {
  EdLevel level = NewLevel();
  const int groups[] = {5, 6, 7, 9, 11, 14, 17, 18, 22, 23, 26, 28, 31, 32, 33};
  for (int x = 1; x <= LevelWidth; ++x) {
    for (int y = 1; y <= LevelHeight; ++y) {
      if (x % 9 == 0) CellOf(level, x, y) |= CellWater;
      if (y % 7 == 0) CellOf(level, x, y) |= CellMist;
      level.objects.push_back(EdObject{groups[(x * 7 + y) % 15], (x + y) % 2, x, y, {1, 0, 0, 0, 0, 0}, ""});
    }
  }
  return level;
}

void Move(QWidget& canvas, QPoint cell, Qt::MouseButtons buttons) {
  const QPointF at((cell.x() - 1) * CellSize + 12, (cell.y() - 1) * CellSize + 12);
  QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(&canvas, &move);
}

void Button(QWidget& canvas, QEvent::Type type, QPoint cell) {
  const QPointF at((cell.x() - 1) * CellSize + 12, (cell.y() - 1) * CellSize + 12);
  QMouseEvent event(type, at, canvas.mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&canvas, &event);
}

// One frame of a drag: the mouse moves a cell, the canvas paints itself.
void BM_EditorRepaintWhileDragging(benchmark::State& state) {
  CampaignDocument doc;
  auto maps = doc.data().maps;
  maps[0].levels[0] = FullLevel();
  EditMaps(doc, maps, QStringLiteral("full level"));
  LevelPicture picture(test::ShippedCatalogue());
  LevelCanvas canvas(doc, picture);
  canvas.ShowLevel(0, 0);
  // The 100 objects of the cells (5, 5) to (14, 14) selected, then dragged by one of them.
  std::vector<int> box;
  const auto& objects = doc.data().maps[0].levels[0].objects;
  for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
    if (objects[i].x >= 5 && objects[i].x <= 14 && objects[i].y >= 5 && objects[i].y <= 14) box.push_back(i);
  }
  canvas.SetSelection(box);
  QImage frame(ViewWidth, ViewHeight, QImage::Format_RGB32);
  Button(canvas, QEvent::MouseButtonPress, {10, 10});
  int step = 0;
  QPoint last(10, 10);
  for (auto _ : state) {
    last = QPoint(11 + step % 8, 10 + (step / 8) % 8);
    Move(canvas, last, Qt::LeftButton);
    ++step;
    QPainter painter(&frame);
    canvas.PaintInto(painter);
  }
  Button(canvas, QEvent::MouseButtonRelease, last);
  if (doc.undoStack().count() != 2) state.SkipWithError("the drag moved nothing");
  benchmark::DoNotOptimize(frame.bits());
}
BENCHMARK(BM_EditorRepaintWhileDragging)->Unit(benchmark::kMillisecond);

// One frame of the full level shown three times its size, the mouse moving
// a cell: with the level unchanged (its picture is kept and only scaled),
// and (arg 1) with a wall painted before every frame, so that the level's
// picture is drawn anew as well.
void BM_EditorRepaintZoomed3x(benchmark::State& state) {
  const bool changing = state.range(0) != 0;
  CampaignDocument doc;
  auto maps = doc.data().maps;
  maps[0].levels[0] = FullLevel();
  EditMaps(doc, maps, QStringLiteral("full level"));
  LevelPicture picture(test::ShippedCatalogue());
  LevelCanvas canvas(doc, picture);
  canvas.ShowLevel(0, 0);
  canvas.SetZoom(3.0);
  canvas.SetTool(Tool::Pencil);
  QImage frame(canvas.size(), QImage::Format_RGB32);
  if (frame.size() != QSize(3 * ViewWidth, 3 * ViewHeight)) {
    state.SkipWithError("the canvas is not three times the level");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    const QPoint cell(2 + step % 36, 2 + (step / 36) % 20);
    const QPointF at(((cell.x() - 1) * CellSize + 12) * 3.0, ((cell.y() - 1) * CellSize + 12) * 3.0);
    if (changing) {
      const Qt::MouseButton button = step % 2 == 0 ? Qt::LeftButton : Qt::RightButton;
      QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), button, button, Qt::NoModifier);
      QApplication::sendEvent(&canvas, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, at, canvas.mapToGlobal(at), button, Qt::NoButton,
                          Qt::NoModifier);
      QApplication::sendEvent(&canvas, &release);
    } else {
      QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&canvas, &move);
    }
    ++step;
    QPainter painter(&frame);
    canvas.PaintZoomed(painter);
  }
  if (canvas.hoverCell().isNull() && !changing) state.SkipWithError("the mouse was over no cell");
  if (changing && doc.undoStack().count() < 2) state.SkipWithError("no wall was painted");
  benchmark::DoNotOptimize(frame.bits());
}
BENCHMARK(BM_EditorRepaintZoomed3x)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The fill tool on an empty level, alternately filling it with water and
// taking the water away again: every click changes all 777 inner cells.
void BM_EditorFloodFillWholeLevel(benchmark::State& state) {
  CampaignDocument doc;
  LevelPicture picture(test::ShippedCatalogue());
  LevelCanvas canvas(doc, picture);
  canvas.ShowLevel(0, 0);
  canvas.SetTool(Tool::Fill);
  canvas.SetTerrain(Terrain::Water);
  QImage frame(ViewWidth, ViewHeight, QImage::Format_RGB32);
  bool erase = false;
  for (auto _ : state) {
    const QPointF at(20 * CellSize + 12, 10 * CellSize + 12);
    const Qt::MouseButton button = erase ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas.mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, canvas.mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &release);
    erase = !erase;
    QPainter painter(&frame);
    canvas.PaintInto(painter);
  }
  if (doc.undoStack().count() != static_cast<int>(state.iterations())) state.SkipWithError("a fill changed nothing");
}
BENCHMARK(BM_EditorFloodFillWholeLevel)->Unit(benchmark::kMillisecond);

// The cells of a whole-level fill alone.
void BM_EditorFloodCells(benchmark::State& state) {
  const EdLevel level = NewLevel();
  for (auto _ : state) {
    auto cells = PaintCells(level.cells, FloodCells(level.cells, {20, 10}), Terrain::Water, false);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_EditorFloodCells)->Unit(benchmark::kMicrosecond);

// Opening and saving the largest campaign of the game folder's map/.
void BM_EditorOpenSaveLargestCampaign(benchmark::State& state) {
  const QDir maps(QString::fromStdString(test::BuiltGameDir() + "/map"));
  const QFileInfoList files = maps.entryInfoList({QStringLiteral("*.mmc")}, QDir::Files, QDir::Size);
  if (files.isEmpty()) {
    state.SkipWithError("no campaigns in map/");
    return;
  }
  const QString largest = files.first().absoluteFilePath();
  QTemporaryDir out;
  const QString saved = out.filePath(QStringLiteral("saved.mmc"));
  for (auto _ : state) {
    CampaignDocument doc;
    doc.Load(largest);
    doc.Save(saved);
  }
  state.SetLabel(files.first().fileName().toStdString() + ", " + std::to_string(files.first().size()) + " bytes");
}
BENCHMARK(BM_EditorOpenSaveLargestCampaign)->Unit(benchmark::kMillisecond);

// F5: a test play of the tutorial's first level made and started, up to its first world step.
void BM_EditorTestPlayStart(benchmark::State& state) {
  CampaignDocument doc;
  doc.Load(QString::fromStdString(test::BuiltGameDir() + "/map/tutorial.mmc"));
  for (auto _ : state) {
    TestPlayWindow play(test::ShippedCatalogue(), QString::fromStdString(test::BuiltGameDir()));
    const QString error = play.Start(doc.data(), 0, 0, QPoint(), doc.script());
    if (!error.isEmpty()) state.SkipWithError(error.toStdString().c_str());
    play.Step();
  }
}
BENCHMARK(BM_EditorTestPlayStart)->Unit(benchmark::kMillisecond);

// F8 in the script pane, on the campaign of map/ with the largest script:
// the whole script and every object's command read without running them,
// and (the second) all of F8, the run of the start section included.
QString LargestScriptCampaign() {
  const QDir maps(QString::fromStdString(test::BuiltGameDir() + "/map"));
  const QFileInfoList scripts = maps.entryInfoList({QStringLiteral("*.mmc.txt")}, QDir::Files, QDir::Size);
  return scripts.isEmpty() ? QString() : scripts.first().absoluteFilePath().chopped(4);
}

void BM_EditorWholeScriptCheck(benchmark::State& state) {
  const QString path = LargestScriptCampaign();
  if (path.isEmpty()) {
    state.SkipWithError("no scripts in map/");
    return;
  }
  CampaignDocument doc;
  doc.Load(path);
  size_t faults = 0;
  for (auto _ : state) {
    const std::vector<ScriptFault> found = CheckScriptAndCommands(doc.data(), doc.script());
    faults += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  if (faults != 0) state.SkipWithError("a shipped script has faults");
  state.SetLabel(QFileInfo(path).fileName().toStdString() + ", script of " + std::to_string(doc.script().size()) +
                 " bytes");
}
BENCHMARK(BM_EditorWholeScriptCheck)->Unit(benchmark::kMicrosecond);

void BM_EditorF8Check(benchmark::State& state) {
  const QString path = LargestScriptCampaign();
  if (path.isEmpty()) {
    state.SkipWithError("no scripts in map/");
    return;
  }
  CampaignDocument doc;
  doc.Load(path);
  ScriptPane pane(doc, test::ShippedCatalogue(), QString::fromStdString(test::BuiltGameDir()));
  for (auto _ : state) {
    if (!pane.Check().isEmpty()) state.SkipWithError("a shipped script has faults");
  }
  state.SetLabel(QFileInfo(path).fileName().toStdString());
}
BENCHMARK(BM_EditorF8Check)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex::editor
