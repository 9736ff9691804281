/*
 * Fills a scratch game with one level, lets the game's renderer paint it, then paints on top what
 * that renderer was kept from showing or does not show. Draw rebuilds the scratch map and the
 * object pool from the level at each call, so nothing carries over from the level drawn before.
 * Half-transparent objects and crosses go on first; mist, shade and hatching follow and lie over
 * them. DrawObject and Icon take their pictures from the sprites held by the view and leave the
 * scratch game alone.
 */
#include "ui/editor/level_picture.h"

#include <QPainter>

#include "core/game/game.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"

namespace quorvex::editor {

// Judges by the values stored in the level, so the answer describes the object as play begins.
bool HiddenFromPlayers(const EdObject& o) {
  if (o.t == GroupLatentObstacle) return true;             // latent obstacles
  if (o.t == GroupMine && o.v[1] == 1) return true;        // hidden mines
  if (o.t == GroupPassage && o.v[3] == 1) return true;     // hidden passages
  // Obstacles start in the phase v1 gives; switched off or ghostly, unseen.
  return o.t == GroupObstacle && (o.v[1] == act_switch || o.s == 9);
}

LevelPicture::LevelPicture(std::shared_ptr<const Catalogue> catalogue)
    : game_(std::make_unique<Game>(catalogue, host_)), view_(catalogue) {
  // LocalPlayer is a plain pointer taken before the player moves into Players, which owns it; the
  // move leaves the object where it is. The zero indices match the single map and level that Draw
  // builds.
  Game& g = *game_;
  auto player = std::make_unique<TPlayer>();
  player->index = 0;
  g.LocalPlayer = player.get();
  g.Players.push_back(std::move(player));
  g.GameRunning = true;
  g.CurrentMapIndex = 0;
  g.MapIndex = 0;
  g.LevelIndex = 0;
}

LevelPicture::~LevelPicture() = default;

const QImage& LevelPicture::Draw(const EdLevel& level) {
  Game& g = *game_;
  g.objects.Clear();
  g.Maps.assign(1, TMazeMaps{});
  TMazeLevel& out = g.Maps[0].levels.emplace_back();
  // Every cell is seen and lit; dark and mist are marked afterwards, so that
  // no object is hidden by them.
  for (int i = 0; i < CellCount; ++i) {
    // Terrain bits pass through unchanged. Only this scratch copy loses dark and mist; the marks
    // below read the level's own cells.
    out.cells[i] = (level.cells[i] | CellSeen | LoadedFloor) & ~(CellDark | CellMist);
  }
  TMazeObject* tail = nullptr;
  for (const EdObject& e : level.objects) {
    TMazeObject& o = g.objects.New();
    o.t = e.t == GroupFigure ? GroupMonster : e.t;
    o.s = e.s;
    o.x = e.x;
    o.y = e.y;
    for (int d = 0; d < 6; ++d) o.V(d) = e.v[d];
    if (o.t == GroupObstacle) o.act = o.v1;
    // Linking after the last object keeps the file order: A, B, C stay A, B, C, where adding each
    // at the head would give C, B, A.
    if (tail != nullptr) {
      LinkAfter(*tail, o);
    } else {
      LinkAtHead(out.objects, o);
    }
    tail = &o;
  }
  ViewOptions options;
  ViewLabels labels;
  PaintLevelView(g, view_, options, labels);
  // QImage shares its pixels until written to, so the marks painted below go into a separate copy
  // and the view's bitmap stays as rendered.
  picture_ = view_.OffscreenBitmap;

  QPainter painter(&picture_);
  for (const EdObject& o : level.objects) {
    if (!OnGrid(o.x, o.y)) continue;
    const bool unknown = FindType(*view_.catalogue, o.t, o.s) == nullptr;
    // Known objects in plain view were already painted by the renderer and are not drawn twice.
    if (!unknown && !HiddenFromPlayers(o)) continue;
    painter.setOpacity(unknown ? 1.0 : 0.5);
    DrawObject(painter, o, (o.x - 1) * CellSize, (o.y - 1) * CellSize);
  }
  painter.setOpacity(1.0);
  const QBrush hatch(QColor(0, 0, 0, 150), Qt::BDiagPattern);
  for (int x = 1; x <= LevelWidth; ++x) {
    for (int y = 1; y <= LevelHeight; ++y) {
      const uint8_t cell = CellOf(level, x, y);
      const QRect r((x - 1) * CellSize, (y - 1) * CellSize, CellSize, CellSize);
      if (IsSubset(CellMist, cell) && view_.MistFrames > 0) {
        painter.drawImage(r.topLeft(), view_.MistPicture, QRect(0, 0, CellSize, CellSize));
      }
      if (IsSubset(CellDark, cell)) painter.fillRect(r, QColor(0, 0, 48, 120));
      if (!IsSubset(CellSeen, cell)) painter.fillRect(r, hatch);
    }
  }
  return picture_;
}

void LevelPicture::DrawObject(QPainter& painter, const EdObject& o, int x, int y) const {
  const TMazeType* type = FindType(*view_.catalogue, o.t, o.s);
  // A type may be in the catalogue without a sprite in the view, so both are checked before the
  // sprite is indexed.
  if (type == nullptr || o.t < 0 || o.t >= static_cast<int>(view_.sprites.size()) ||
      o.s >= static_cast<int>(view_.sprites[o.t].size())) {
    painter.save();
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(x + 3, y + 3, x + CellSize - 3, y + CellSize - 3);
    painter.drawLine(x + CellSize - 3, y + 3, x + 3, y + CellSize - 3);
    painter.restore();
    return;
  }
  const int size = type->size;
  // A picture twice the cell's size moves left and up by half a cell and so sticks out equally on
  // each side.
  const int shift = (size - CellSize) / 2;
  painter.drawImage(QPoint(x - shift, y - shift), view_.sprites[o.t][o.s], QRect(0, type->dir_rows[0] * size, size, size));
}

QImage LevelPicture::Icon(int t, int s) const {
  const TMazeType* type = FindType(*view_.catalogue, t, s);
  if (type == nullptr) return QImage();
  return view_.sprites[t][s].copy(0, type->dir_rows[0] * type->size, type->size, type->size);
}

}  // namespace quorvex::editor
