// The level being edited, drawn as the game draws it with a cell grid on top,
// and the mouse tools that change it. Every change goes through the
// document's undo stack; the canvas itself keeps only what is not part of
// the campaign: the tool, the selection, the drag under way.
//
// Mouse: with the terrain tools the left button paints and the right one
// erases; the point tool paints along the drag, line, rectangle and frame
// (a rectangle's border) show what they will paint until the button is
// released, the fill paints at once. The select tool selects the top object
// of a cell (Ctrl adds or removes it), drags a box over empty floor (Ctrl
// adds), and moves what is selected by dragging it; start points of the
// level move the same way. The object tool places the palette's object
// where the button is released, or a line of them from where it was
// pressed (right button: removes the top object); the stamp tool lays
// copies of the objects selected when it was chosen, the stamp's top left
// corner at the cell, one at a click and side by side along a drag; the
// start tool places a start point or drags one (right button: removes it).
// While a pick is asked for, the next left click only names its cell
// (CellPicked); the right button or Escape gives the pick up.
//
// The level is shown at a zoom (a quarter to four times its size); the mouse
// is mapped back to cells at every zoom. Ctrl with the wheel zooms about the
// cell under the mouse.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

#include "ui/editor/campaign_data.h"
#include "ui/editor/campaign_document.h"
#include "ui/editor/terrain_tools.h"

namespace quorvex::editor {

class LevelPicture;

enum class Tool { Select, Place, Start, Pencil, Line, Rect, Fill, Frame, Stamp };

class LevelCanvas : public QWidget {
  Q_OBJECT

 public:
  LevelCanvas(CampaignDocument& doc, LevelPicture& picture, QWidget* parent = nullptr);

  // Shows level `level` of map `map` (clamped to what exists); the selection is emptied.
  void ShowLevel(int map, int level);
  int map() const { return map_; }
  int level() const { return level_; }
  // The level shown, or nullptr when the campaign has none.
  const EdLevel* CurrentLevel() const;

  void SetTool(Tool tool);
  Tool tool() const { return tool_; }
  void SetTerrain(Terrain terrain) { terrain_ = terrain; }
  Terrain terrain() const { return terrain_; }
  void SetPlaceType(int t, int s);
  // The stamp tool's objects (see MakeStamp); choosing the stamp tool with
  // objects selected makes them the stamp.
  void SetStamp(std::vector<EdObject> objects);
  const std::vector<EdObject>& stamp() const { return stamp_; }

  // The next left click on the level is taken as a pick (see above).
  void BeginPick();
  void CancelPick();
  bool picking() const { return picking_; }
  void SetStartSide(int side) { startSide_ = side; }

  // Selected objects: indices into the level's objects, ascending.
  const std::vector<int>& selection() const { return selection_; }
  void SetSelection(std::vector<int> selection);
  std::vector<EdObject> SelectedObjects() const;
  void SelectAll();
  // Removes the selected objects (one undo step).
  void DeleteSelection();
  // Adds objects to the level (one undo step) and selects them; their
  // positions are shifted so that the first lands on `at` (kept as they are
  // when at is off the level), and clipped to the level.
  void AddObjects(std::vector<EdObject> objects, QPoint at, const QString& text);
  // Copies of the selected objects one cell to the right and down, selected.
  void DuplicateSelection();

  // The cell under the mouse, or (0, 0).
  QPoint hoverCell() const { return hover_; }
  // The cell the mouse was last over (or clicked), (0, 0) before that:
  // where test play puts the player.
  QPoint cursorCell() const { return cursor_; }
  // Marks a cell (the check's jump) until the next click; (0, 0) clears it.
  void MarkCell(QPoint cell);

  // Indices of the level's objects on a cell, in file order.
  std::vector<int> ObjectsAt(QPoint cell) const;

  // The cell of a widget position at the current zoom, (0, 0) outside the level.
  QPoint CellAt(QPointF position) const;

  // How many times its own size the level is shown; the widget is that
  // much larger than the level's picture.
  double zoom() const { return zoom_; }
  // Sets the zoom, clamped to MinZoom..MaxZoom.
  void SetZoom(double zoom);
  // The next larger / smaller of the usual zooms.
  void ZoomIn();
  void ZoomOut();
  static constexpr double MinZoom = 0.25;
  static constexpr double MaxZoom = 4.0;
  // The largest zoom at which the whole level fits into `area` pixels.
  static double FitZoom(QSize area);

  // The whole picture at its own size, as the widget shows it at zoom 1.
  void PaintInto(QPainter& painter);
  // The picture as the widget shows it now, at its zoom.
  void PaintZoomed(QPainter& painter);

 Q_SIGNALS:
  void SelectionChanged();
  void HoverChanged(QPoint cell);
  void ZoomChanged(double zoom);
  // A pick's cell on level `level` of the map shown.
  void CellPicked(int level, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Drag { None, Move, MoveStart, Box, Stroke, Shape, Objects, Stamp };

  void OnChanged(Change what, int map, int level);
  const QImage& Picture();
  void FinishDrag(QPoint cell);
  void ApplyCells(const std::vector<QPoint>& cells, bool erase);
  std::vector<QPoint> ShapeCells(QPoint to) const;
  // The objects a drag of the object or stamp tool lays when released at `to`.
  std::vector<EdObject> LaidObjects(QPoint to) const;
  // The offset that keeps every selected object on the level.
  QPoint ClampedOffset(QPoint offset) const;
  int StartAt(QPoint cell) const;

  CampaignDocument& doc_;
  LevelPicture& picture_;
  int map_ = 0, level_ = 0;
  bool dirty_ = true;
  QImage cached_;  // the level's picture while it is unchanged
  double zoom_ = 1.0;

  Tool tool_ = Tool::Select;
  Terrain terrain_ = Terrain::Wall;
  int placeT_ = 7, placeS_ = 0;
  int startSide_ = 0;
  std::vector<EdObject> stamp_;
  bool picking_ = false;

  std::vector<int> selection_;
  QPoint hover_;
  QPoint cursor_;
  QPoint marked_;

  Drag drag_ = Drag::None;
  bool erase_ = false;
  bool additive_ = false;
  QPoint anchor_;   // where the drag began
  QPoint current_;  // where it is now
  int dragStart_ = -1;
  std::vector<QPoint> stroke_;
};

}  // namespace quorvex::editor
