/*
 * Shows one level of the campaign document and turns mouse work on it into edits. A press picks
 * the drag mode from the current tool, moves extend the drag and only repaint, and the release
 * goes to FinishDrag, which makes one edit of the document. Fills, deletions and new start points
 * are edited at the press itself. When the document reports a change, OnChanged marks the cached
 * picture as stale and drops selected indices that no longer exist. Cells count from 1, so a null
 * QPoint stands for "no cell" throughout, and the selection is a list of indices into the level's
 * objects.
 */
#include "ui/editor/level_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/render/level_view.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/text.h"
#include "ui/editor/edit_commands.h"
#include "ui/editor/field_meanings.h"
#include "ui/editor/level_picture.h"

namespace quorvex::editor {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// In unzoomed pixels, with the cell counted from 1: cell (3, 2) starts two cells from the left and
// one from the top.
QRect CellRect(QPoint cell) { return QRect((cell.x() - 1) * CellSize, (cell.y() - 1) * CellSize, CellSize, CellSize); }

// Colours of start points by side: 0 (any side) white, then the sides.
QColor SideColour(int side) {
  static const QColor colours[] = {Qt::white,      QColor(230, 40, 40), QColor(40, 90, 240),
                                   QColor(40, 200, 60), QColor(240, 220, 40), QColor(200, 60, 220),
                                   QColor(40, 210, 220), QColor(250, 140, 30), QColor(150, 150, 150)};
  // The bounds are those of the nine colours above; another side is drawn in black instead of
  // reading past the array.
  return side >= 0 && side <= 8 ? colours[side] : QColor(Qt::black);
}

// The zooms that Ctrl+= / Ctrl+- and the wheel step through.
constexpr double Zooms[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};

}  // namespace

LevelCanvas::LevelCanvas(CampaignDocument& doc, LevelPicture& picture, QWidget* parent)
    : QWidget(parent), doc_(doc), picture_(picture) {
  setFixedSize(ViewWidth, ViewHeight);
  // Lets the canvas take the keyboard by click or Tab, which keyPressEvent needs to see Escape.
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports moves only while a button is held, and the hover frame and the
  // stamp preview would not follow the mouse.
  setMouseTracking(true);
  // Qt then doesn't clear the background before a paint, so each paint has to cover the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&doc_, &CampaignDocument::Changed, this, &LevelCanvas::OnChanged);
  connect(&doc_, &CampaignDocument::Reset, this, [this] { ShowLevel(0, 0); });
}

// Gives nullptr when the numbers name no level, for instance in a campaign without maps, so
// callers test it. The pointer leads into the document's own data: take what is needed from it
// before an edit and ask again afterwards.
const EdLevel* LevelCanvas::CurrentLevel() const {
  const auto& maps = doc_.data().maps;
  if (map_ < 0 || map_ >= static_cast<int>(maps.size())) return nullptr;
  const EdMap& m = maps[map_];
  if (level_ < 0 || level_ >= m.level_count()) return nullptr;
  return &m.levels[level_];
}

void LevelCanvas::ShowLevel(int map, int level) {
  const auto& maps = doc_.data().maps;
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  // With three maps a request for map 7 shows map 2; with none map_ becomes 0 and CurrentLevel
  // gives nullptr.
  map_ = std::clamp(map, 0, std::max(0, static_cast<int>(maps.size()) - 1));
  const int levels = maps.empty() ? 0 : maps[map_].level_count();
  level_ = std::clamp(level, 0, std::max(0, levels - 1));
  // Drag, selection and mark belong to the level shown before; its object indices would point at
  // other objects here.
  drag_ = Drag::None;
  selection_.clear();
  marked_ = QPoint();
  dirty_ = true;
  update();
  Q_EMIT SelectionChanged();
}

void LevelCanvas::OnChanged(Change what, int map, int level) {
  if (what == Change::Script || what == Change::MapText) return;
  if (what == Change::Structure) {
    // Levels may have moved or gone: keep the numbers, clamped.
    ShowLevel(map_, level_);
    return;
  }
  // A level below 0 passes for the whole map, so such a change also refreshes the level shown.
  if (map != map_ || (level >= 0 && level != level_)) return;
  if (what == Change::Objects) {
    // Undo may take objects away: forget selected indices that are gone.
    const EdLevel* lv = CurrentLevel();
    const int count = lv != nullptr ? static_cast<int>(lv->objects.size()) : 0;
    // Only the range is checked. With 2 and 4 selected, a list that shrinks to four objects leaves
    // 2. Erasing keeps the order, so the selection stays sorted.
    std::erase_if(selection_, [count](int i) { return i >= count; });
    Q_EMIT SelectionChanged();
  }
  dirty_ = true;
  update();
}

void LevelCanvas::SetTool(Tool tool) {
  tool_ = tool;
  drag_ = Drag::None;
  // Choosing the stamp tool takes the selected objects as the new stamp; with nothing selected the
  // earlier stamp stays.
  if (tool == Tool::Stamp && !selection_.empty()) SetStamp(SelectedObjects());
  update();
}

void LevelCanvas::SetPlaceType(int t, int s) {
  placeT_ = t;
  placeS_ = s;
}

void LevelCanvas::SetStamp(std::vector<EdObject> objects) {
  stamp_ = MakeStamp(std::move(objects));
  update();
}

// While picking, the next press on a cell goes to mousePressEvent's first branch and never reaches
// the tool. That branch calls CancelPick itself, so one pick reports at most one cell.
void LevelCanvas::BeginPick() {
  picking_ = true;
  drag_ = Drag::None;
  setCursor(Qt::CrossCursor);
}

void LevelCanvas::CancelPick() {
  picking_ = false;
  unsetCursor();
}

// Keeps the rules the rest relies on: sorted, because the press handler uses a binary search;
// without duplicates, because a move adds the offset once per entry; and within the object list,
// because the indices are used unchecked. Callers may pass any order and repeats.
void LevelCanvas::SetSelection(std::vector<int> selection) {
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  const EdLevel* lv = CurrentLevel();
  const int count = lv != nullptr ? static_cast<int>(lv->objects.size()) : 0;
  std::erase_if(selection, [count](int i) { return i < 0 || i >= count; });
  selection_ = std::move(selection);
  update();
  Q_EMIT SelectionChanged();
}

std::vector<EdObject> LevelCanvas::SelectedObjects() const {
  std::vector<EdObject> out;
  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr) return out;
  for (int i : selection_) out.push_back(lv->objects[i]);
  return out;
}

void LevelCanvas::SelectAll() {
  const EdLevel* lv = CurrentLevel();
  std::vector<int> all;
  for (int i = 0; lv != nullptr && i < static_cast<int>(lv->objects.size()); ++i) all.push_back(i);
  SetSelection(std::move(all));
}

void LevelCanvas::DeleteSelection() {
  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr || selection_.empty()) return;
  std::vector<EdObject> kept;
  const std::set<int> gone(selection_.begin(), selection_.end());
  for (int i = 0; i < static_cast<int>(lv->objects.size()); ++i) {
    if (!gone.contains(i)) kept.push_back(lv->objects[i]);
  }
  // Cleared before the edit, since the objects left move up in the list: after object 1 is
  // deleted, index 1 would name the object that followed it.
  selection_.clear();
  EditObjects(doc_, map_, level_, std::move(kept), U("Удаление объектов"));
  Q_EMIT SelectionChanged();
}

// Appends the objects and selects them. With a cell on the grid in at, all are shifted so that the
// first one lands there; with a null point they stay where they are, which FinishDrag uses for
// objects already placed.
void LevelCanvas::AddObjects(std::vector<EdObject> objects, QPoint at, const QString& text) {
  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr || objects.empty()) return;
  if (OnGrid(at.x(), at.y())) {
    const QPoint shift = at - QPoint(objects.front().x, objects.front().y);
    for (EdObject& o : objects) {
      // Each object is clamped by itself, unlike in ClampedOffset. Shifted right by one, objects
      // in the last two columns both end in the last column.
      o.x = std::clamp(o.x + shift.x(), 1, LevelWidth);
      o.y = std::clamp(o.y + shift.y(), 1, LevelHeight);
    }
  }
  std::vector<EdObject> all = lv->objects;
  std::vector<int> added;
  for (EdObject& o : objects) {
    added.push_back(static_cast<int>(all.size()));
    all.push_back(std::move(o));
  }
  EditObjects(doc_, map_, level_, std::move(all), text);
  // Has to follow the edit, because SetSelection drops indices beyond the current object list and
  // the new ones lie past its old end.
  SetSelection(std::move(added));
}

void LevelCanvas::DuplicateSelection() {
  std::vector<EdObject> copies = SelectedObjects();
  if (copies.empty()) return;
  // The copies go one cell right and down, measured from the selected object with the lowest
  // index: from (5, 5) to (6, 6).
  const QPoint at(copies.front().x + 1, copies.front().y + 1);
  AddObjects(std::move(copies), at, U("Дублирование объектов"));
}

void LevelCanvas::MarkCell(QPoint cell) {
  marked_ = cell;
  update();
}

// Indices come in ascending order, so callers take back() to act on the object latest in the list.
std::vector<int> LevelCanvas::ObjectsAt(QPoint cell) const {
  std::vector<int> out;
  const EdLevel* lv = CurrentLevel();
  for (int i = 0; lv != nullptr && i < static_cast<int>(lv->objects.size()); ++i) {
    if (lv->objects[i].x == cell.x() && lv->objects[i].y == cell.y()) out.push_back(i);
  }
  return out;
}

// Works in widget pixels, so the cell size is zoomed too. A position two and a half zoomed cells
// from the left gives floor 2, plus 1, column 3. Outside the grid the result is null.
QPoint LevelCanvas::CellAt(QPointF position) const {
  const double cell = CellSize * zoom_;
  if (position.x() < 0 || position.y() < 0) return QPoint();
  const int x = static_cast<int>(std::floor(position.x() / cell)) + 1;
  const int y = static_cast<int>(std::floor(position.y() / cell)) + 1;
  return OnGrid(x, y) ? QPoint(x, y) : QPoint();
}

void LevelCanvas::SetZoom(double zoom) {
  zoom = std::clamp(zoom, MinZoom, MaxZoom);
  // Compared after clamping, so zooming further at either limit neither resizes nor signals.
  if (zoom == zoom_) return;
  zoom_ = zoom;
  setFixedSize(static_cast<int>(std::lround(ViewWidth * zoom_)), static_cast<int>(std::lround(ViewHeight * zoom_)));
  update();
  Q_EMIT ZoomChanged(zoom_);
}

// Takes the first step above the present zoom, which relies on Zooms being in ascending order. The
// zoom need not be a step itself: from 0.6 it goes to two thirds, and ZoomOut goes to 0.5. The
// small margin keeps rounding from choosing the same step again.
void LevelCanvas::ZoomIn() {
  for (const double z : Zooms) {
    if (z > zoom_ + 1e-6) {
      SetZoom(z);
      return;
    }
  }
}

void LevelCanvas::ZoomOut() {
  for (auto it = std::rbegin(Zooms); it != std::rend(Zooms); ++it) {
    if (*it < zoom_ - 1e-6) {
      SetZoom(*it);
      return;
    }
  }
}

// The smaller ratio wins so that both sides fit: an area 2 times as wide and 1.5 times as high as
// the view gives 1.5, before the limits apply.
double LevelCanvas::FitZoom(QSize area) {
  const double fit = std::min(static_cast<double>(area.width()) / ViewWidth, static_cast<double>(area.height()) / ViewHeight);
  return std::clamp(fit, MinZoom, MaxZoom);
}

int LevelCanvas::StartAt(QPoint cell) const {
  const auto& maps = doc_.data().maps;
  if (map_ >= static_cast<int>(maps.size())) return -1;
  const auto& starts = maps[map_].starts;
  // Searched from the end because PaintInto draws the starts in list order: where two share a
  // cell, the one drawn last, on top, is found.
  for (int i = static_cast<int>(starts.size()) - 1; i >= 0; --i) {
    if (starts[i].level == level_ && starts[i].x == cell.x() && starts[i].y == cell.y()) return i;
  }
  return -1;
}

// Redraws only when dirty_ is set, so the repaint after each mouse move reuses the cached image.
// Whatever changes the look of the level must set dirty_, or the old picture stays.
const QImage& LevelCanvas::Picture() {
  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr) {
    cached_ = QImage(ViewWidth, ViewHeight, QImage::Format_RGB32);
    cached_.fill(Qt::black);
  } else if (dirty_) {
    cached_ = picture_.Draw(*lv);
  }
  dirty_ = false;
  return cached_;
}

// Serves both the tint in PaintInto and the edit in FinishDrag, so what is shown is what gets
// painted. Line, rectangle and frame are worked out from the anchor; the pencil has its collected
// stroke.
std::vector<QPoint> LevelCanvas::ShapeCells(QPoint to) const {
  if (tool_ == Tool::Line) return LineCells(anchor_, to);
  if (tool_ == Tool::Rect) return RectCells(anchor_, to);
  if (tool_ == Tool::Frame) return OutlineCells(anchor_, to);
  return stroke_;
}

// Depends on drag_, not on the tool, and gives nothing for other drags. Placed objects lie along
// the line from the anchor, each with the default fields of its group.
std::vector<EdObject> LevelCanvas::LaidObjects(QPoint to) const {
  if (drag_ == Drag::Stamp) return StampedObjects(stamp_, StampSpots(stroke_, StampSize(stamp_)));
  std::vector<EdObject> out;
  if (drag_ != Drag::Objects) return out;
  EdObject o;
  o.t = placeT_;
  o.s = placeS_;
  o.v = DefaultFields(placeT_, placeS_);
  for (const QPoint c : LineCells(anchor_, to)) {
    o.x = c.x();
    o.y = c.y();
    out.push_back(o);
  }
  return out;
}

// Narrows one common offset by each selected object in turn, so the group keeps its shape at the
// edge. With objects in columns 3 and 8 and an offset of -5, the first allows only -2, and both
// move by -2 to columns 1 and 6.
QPoint LevelCanvas::ClampedOffset(QPoint offset) const {
  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr) return QPoint();
  int dx = offset.x(), dy = offset.y();
  for (int i : selection_) {
    const EdObject& o = lv->objects[i];
    dx = std::clamp(dx, 1 - o.x, LevelWidth - o.x);
    dy = std::clamp(dy, 1 - o.y, LevelHeight - o.y);
  }
  return QPoint(dx, dy);
}

// Paints from the bottom up: picture, grid, start points, selection, drag preview, hover frame,
// mark. It works in unzoomed pixels and reads the drag state without changing it.
void LevelCanvas::PaintInto(QPainter& painter) {
  painter.drawImage(0, 0, Picture());
  // The grid: faint lines between the cells.
  painter.setPen(QColor(255, 255, 255, 60));
  for (int x = 1; x < LevelWidth; ++x) painter.drawLine(x * CellSize, 0, x * CellSize, ViewHeight);
  for (int y = 1; y < LevelHeight; ++y) painter.drawLine(0, y * CellSize, ViewWidth, y * CellSize);

  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr) return;

  // Start points of this level: a ring in the side's colour with its number.
  const auto& starts = doc_.data().maps[map_].starts;
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  for (int i = 0; i < static_cast<int>(starts.size()); ++i) {
    const EdStart& s = starts[i];
    if (s.level != level_ || !OnGrid(s.x, s.y)) continue;
    QPoint cell(s.x, s.y);
    // The document keeps the old place until the release, so the dragged start is only drawn
    // elsewhere.
    if (drag_ == Drag::MoveStart && i == dragStart_ && OnGrid(current_.x(), current_.y())) cell = current_;
    const QRect r = CellRect(cell).adjusted(2, 2, -2, -2);
    // The wide black ring lies under the narrow coloured one and leaves a dark edge, so that pale
    // colours show on any ground.
    painter.setPen(QPen(Qt::black, 4));
    painter.drawEllipse(r);
    painter.setPen(QPen(SideColour(s.side), 2));
    painter.drawEllipse(r);
    painter.drawText(r, Qt::AlignCenter, QString::number(s.side));
  }

  // The selection, and where a drag would move it.
  const QPoint offset = drag_ == Drag::Move ? ClampedOffset(current_ - anchor_) : QPoint();
  for (int i : selection_) {
    const EdObject& o = lv->objects[i];
    if (!OnGrid(o.x, o.y)) continue;
    // The picture still shows the objects at their old cells during a move, so they are drawn a
    // second time, faintly, at the new ones.
    if (!offset.isNull()) {
      painter.setOpacity(0.75);
      picture_.DrawObject(painter, o, (o.x + offset.x() - 1) * CellSize, (o.y + offset.y() - 1) * CellSize);
      painter.setOpacity(1.0);
    }
    painter.setPen(QPen(QColor(255, 230, 0), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(CellRect(QPoint(o.x, o.y) + offset).adjusted(1, 1, -1, -1));
  }

  if (drag_ == Drag::Box) {
    painter.setPen(QPen(QColor(255, 230, 0), 1, Qt::DashLine));
    painter.setBrush(QColor(255, 230, 0, 40));
    painter.drawRect(CellRect(anchor_).united(CellRect(current_)));
    // The brush stays set on the painter, and the hover and mark frames below would otherwise be
    // filled.
    painter.setBrush(Qt::NoBrush);
  }
  if (drag_ == Drag::Stroke || drag_ == Drag::Shape) {
    const QColor tint = erase_ ? QColor(255, 60, 60, 110) : QColor(60, 160, 255, 110);
    for (const QPoint c : ShapeCells(current_)) painter.fillRect(CellRect(c), tint);
  }
  // What the object and stamp tools would lay: their pictures, faint.
  std::vector<EdObject> laid = LaidObjects(current_);
  // Before any press the stamp is previewed at the hover cell; once a drag runs, LaidObjects has
  // already supplied the list.
  if (drag_ == Drag::None && tool_ == Tool::Stamp && OnGrid(hover_.x(), hover_.y())) {
    laid = StampedObjects(stamp_, {hover_});
  }
  painter.setOpacity(0.6);
  for (const EdObject& o : laid) picture_.DrawObject(painter, o, (o.x - 1) * CellSize, (o.y - 1) * CellSize);
  painter.setOpacity(1.0);
  if (OnGrid(hover_.x(), hover_.y())) {
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(CellRect(hover_).adjusted(0, 0, -1, -1));
  }
  if (OnGrid(marked_.x(), marked_.y())) {
    painter.setPen(QPen(Qt::red, 3));
    painter.drawRect(CellRect(marked_).adjusted(1, 1, -2, -2));
  }
}

// Scaling the painter lets PaintInto ignore the zoom; save and restore keep the scale from
// reaching the caller's later drawing.
void LevelCanvas::PaintZoomed(QPainter& painter) {
  painter.save();
  painter.scale(zoom_, zoom_);
  PaintInto(painter);
  painter.restore();
}

void LevelCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintZoomed(painter);
}

void LevelCanvas::ApplyCells(const std::vector<QPoint>& cells, bool erase) {
  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr || cells.empty()) return;
  // Both lists are indexed by the number of an enum value, so they must keep the order of the
  // terrains and the tools. Tools that paint no cells have empty names. Erasing water with the
  // line tool gives "Вода (стереть): линия".
  static const char* const names[] = {"Стена", "Вода", "Темнота", "Туман", "Видимость", "Пол"};
  static const char* const tools[] = {"", "", "", "точка", "линия", "прямоугольник", "заливка", "рамка", ""};
  const QString text = U("%1%2: %3")
                           .arg(U(names[static_cast<int>(terrain_)]))
                           .arg(erase ? U(" (стереть)") : QString())
                           .arg(U(tools[static_cast<int>(tool_)]));
  EditCells(doc_, map_, level_, PaintCells(lv->cells, cells, terrain_, erase), text);
}

void LevelCanvas::mousePressEvent(QMouseEvent* event) {
  const QPoint cell = CellAt(event->position());
  const EdLevel* lv = CurrentLevel();
  // A press during a drag is ignored, so a second button can't restart it with another anchor or
  // turn painting into erasing.
  if (lv == nullptr || cell.isNull() || drag_ != Drag::None) return;
  if (picking_) {
    CancelPick();
    // Any button ends the pick, but only the left one reports a cell.
    if (event->button() == Qt::LeftButton) Q_EMIT CellPicked(level_, cell.x(), cell.y());
    return;
  }
  marked_ = QPoint();
  cursor_ = cell;
  const bool left = event->button() == Qt::LeftButton;
  const bool right = event->button() == Qt::RightButton;
  if (!left && !right) return;
  anchor_ = current_ = cell;
  erase_ = right;
  additive_ = event->modifiers().testFlag(Qt::ControlModifier);
  switch (tool_) {
    case Tool::Select: {
      if (!left) return;
      const std::vector<int> here = ObjectsAt(cell);
      if (here.empty()) {
        // A start point is grabbed only where no object lies and Ctrl is up; with Ctrl the press
        // begins a box that adds to the selection.
        if (const int s = StartAt(cell); s >= 0 && !additive_) {
          drag_ = Drag::MoveStart;
          dragStart_ = s;
          break;
        }
        if (!additive_) SetSelection({});
        drag_ = Drag::Box;
        break;
      }
      const int top = here.back();
      const bool selected = std::binary_search(selection_.begin(), selection_.end(), top);
      // Ctrl toggles the object and starts no drag.
      if (additive_) {
        std::vector<int> next = selection_;
        if (selected) {
          std::erase(next, top);
        } else {
          next.push_back(top);
        }
        SetSelection(std::move(next));
        break;
      }
      // An object already selected leaves the selection as it is, so that a whole group can be
      // dragged by one of its members.
      if (!selected) SetSelection({top});
      drag_ = Drag::Move;
      break;
    }
    case Tool::Place: {
      if (right) {
        const std::vector<int> here = ObjectsAt(cell);
        if (here.empty()) break;
        // DeleteSelection works on the selection only, so the object to remove is selected first,
        // replacing what was selected.
        SetSelection({here.back()});
        DeleteSelection();
        break;
      }
      drag_ = Drag::Objects;
      break;
    }
    case Tool::Stamp:
      if (!left || stamp_.empty()) break;
      stroke_ = {cell};
      drag_ = Drag::Stamp;
      break;
    case Tool::Start: {
      const int s = StartAt(cell);
      std::vector<EdStart> starts = doc_.data().maps[map_].starts;
      if (right) {
        if (s < 0) break;
        starts.erase(starts.begin() + s);
        EditStarts(doc_, map_, std::move(starts), U("Удаление точки старта"));
        break;
      }
      if (s >= 0) {
        drag_ = Drag::MoveStart;
        dragStart_ = s;
        break;
      }
      starts.push_back(EdStart{startSide_, level_, cell.x(), cell.y()});
      EditStarts(doc_, map_, std::move(starts), U("Точка старта"));
      break;
    }
    case Tool::Pencil:
      stroke_ = {cell};
      drag_ = Drag::Stroke;
      break;
    case Tool::Line:
    case Tool::Rect:
    case Tool::Frame:
      drag_ = Drag::Shape;
      break;
    // A fill needs no second point, so it is applied at the press and leaves drag_ at None.
    case Tool::Fill:
      ApplyCells(FloodCells(lv->cells, cell), erase_);
      break;
  }
  update();
}

void LevelCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint cell = CellAt(event->position());
  if (!cell.isNull()) cursor_ = cell;
  if (cell != hover_) {
    hover_ = cell;
    Q_EMIT HoverChanged(cell);
  }
  // Outside the grid the drag keeps its last cell and goes on from there when the mouse returns.
  if (drag_ != Drag::None && !cell.isNull() && cell != current_) {
    if (drag_ == Drag::Stroke || drag_ == Drag::Stamp) {
      // A fast mouse skips cells between two events; the line joins them so that the stroke has no
      // gaps.
      const std::vector<QPoint> more = LineCells(current_, cell);
      stroke_.insert(stroke_.end(), more.begin(), more.end());
    }
    current_ = cell;
  }
  update();
}

void LevelCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ == Drag::None) return;
  const QPoint cell = CellAt(event->position());
  // Released outside the grid, the drag ends at the last cell it reached.
  FinishDrag(cell.isNull() ? current_ : cell);
}

void LevelCanvas::FinishDrag(QPoint cell) {
  // The mode is remembered and reset before anything else, so the canvas is idle during the edits
  // and also after an early return.
  const Drag drag = drag_;
  drag_ = Drag::None;
  current_ = cell;
  const EdLevel* lv = CurrentLevel();
  if (lv == nullptr) return;
  switch (drag) {
    case Drag::None:
      break;
    case Drag::Move: {
      const QPoint offset = ClampedOffset(cell - anchor_);
      // A click without movement has no offset and makes no edit.
      if (offset.isNull()) break;
      std::vector<EdObject> objects = lv->objects;
      for (int i : selection_) {
        objects[i].x += offset.x();
        objects[i].y += offset.y();
      }
      EditObjects(doc_, map_, level_, std::move(objects), U("Перемещение объектов"));
      break;
    }
    case Drag::MoveStart: {
      std::vector<EdStart> starts = doc_.data().maps[map_].starts;
      // The index dates from the press, and the list of starts may have become shorter since.
      if (dragStart_ < 0 || dragStart_ >= static_cast<int>(starts.size())) break;
      starts[dragStart_].x = cell.x();
      starts[dragStart_].y = cell.y();
      EditStarts(doc_, map_, std::move(starts), U("Перемещение точки старта"));
      break;
    }
    case Drag::Box: {
      // Corners in either order (QRect::normalized would lose a row and a
      // column of a box dragged up or to the left).
      const QRect box(QPoint(std::min(anchor_.x(), cell.x()), std::min(anchor_.y(), cell.y())),
                      QPoint(std::max(anchor_.x(), cell.x()), std::max(anchor_.y(), cell.y())));
      std::vector<int> chosen = additive_ ? selection_ : std::vector<int>{};
      for (int i = 0; i < static_cast<int>(lv->objects.size()); ++i) {
        if (box.contains(lv->objects[i].x, lv->objects[i].y)) chosen.push_back(i);
      }
      // With Ctrl the box may cover objects already selected; SetSelection removes the repeats.
      SetSelection(std::move(chosen));
      break;
    }
    case Drag::Stroke:
    case Drag::Shape:
      ApplyCells(ShapeCells(cell), erase_);
      stroke_.clear();
      break;
    case Drag::Objects:
    case Drag::Stamp: {
      drag_ = drag;  // LaidObjects reads which tool laid them
      std::vector<EdObject> laid = LaidObjects(cell);
      drag_ = Drag::None;
      stroke_.clear();
      const QString name = QStringFromCp1251(TypeName(picture_.catalogue(), placeT_, placeS_));
      const QString text = drag == Drag::Stamp ? U("Штамп")
                           : laid.size() == 1 ? U("Объект: %1").arg(name)
                                              : U("Объекты: %1 (%2)").arg(name).arg(laid.size());
      // The null point tells AddObjects that the objects already have their cells.
      AddObjects(std::move(laid), QPoint(), text);
      break;
    }
  }
  update();
}

void LevelCanvas::wheelEvent(QWheelEvent* event) {
  if (!event->modifiers().testFlag(Qt::ControlModifier) || event->angleDelta().y() == 0) {
    event->ignore();  // the scroll area scrolls
    return;
  }
  event->accept();
  // The point of the level under the mouse stays under it.
  const QPointF at = event->position();
  // Taken before the zoom changes, together with the place in the viewport, because both are
  // needed afterwards.
  const QPointF level = at / zoom_;
  QWidget* viewport = parentWidget();
  const QPointF inViewport = viewport != nullptr ? QPointF(mapTo(viewport, at.toPoint())) : at;
  if (event->angleDelta().y() > 0) {
    ZoomIn();
  } else {
    ZoomOut();
  }
  auto* scroll = viewport != nullptr ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
  if (scroll == nullptr) return;
  // The new scroll offset that puts the same point under the mouse. At widget position 300 and
  // viewport position 100, going from zoom 1 to 1.25 gives 375 - 100 = 275.
  const QPointF wanted = level * zoom_ - inViewport;
  scroll->horizontalScrollBar()->setValue(static_cast<int>(std::lround(wanted.x())));
  scroll->verticalScrollBar()->setValue(static_cast<int>(std::lround(wanted.y())));
}

void LevelCanvas::keyPressEvent(QKeyEvent* event) {
  // Escape drops a pick or a drag without an edit, since edits come only at the release. With
  // neither under way the key goes on to QWidget.
  if (event->key() == Qt::Key_Escape && (picking_ || drag_ != Drag::None)) {
    CancelPick();
    drag_ = Drag::None;
    stroke_.clear();
    update();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LevelCanvas::leaveEvent(QEvent*) {
  // A null cell hides the hover frame and the stamp preview, and tells listeners that the mouse is
  // over no cell.
  hover_ = QPoint();
  Q_EMIT HoverChanged(hover_);
  update();
}

}  // namespace quorvex::editor
