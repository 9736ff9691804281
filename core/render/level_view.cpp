#include "core/render/level_view.h"

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>

#include "core/game/game.h"
#include "core/render/catalogue_pictures.h"
#include "core/game/message_log.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/tables.h"
#include "core/world/text.h"
#include "core/world/wrap.h"

namespace quorvex {
namespace {

// A copy of picture in which pure black is transparent and every other pixel
// opaque, so that a source-over copy leaves the black parts out.
QImage BlackTransparent(const QImage& picture) {
  QImage out = picture.convertToFormat(QImage::Format_RGB32)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      line[x] = (line[x] & 0x00FFFFFFu) == 0 ? 0u : (line[x] | 0xFF000000u);
    }
  }
  return out;
}

QFont ViewFont() {
  // Only the height and the weight are the game's; the face is any plain one.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(8);
  font.setBold(true);
  // Names are drawn in two flat colours: no smoothing that would blend them.
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

// A Windows colour value 0x00BBGGRR.
QColor WindowsColour(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// Clips one axis of a copy of len pixels from s in the source to d in the
// destination to both pictures (0 .. srcSize - 1 and 0 .. dstSize - 1).
void ClipAxis(int64_t& d, int64_t& s, int64_t& len, int64_t srcSize, int64_t dstSize) {
  const int64_t skip = std::max({int64_t{0}, -s, -d});
  d += skip;
  s += skip;
  len = std::min({len - skip, srcSize - s, dstSize - d});
}

// Copies the w x h rectangle at (sx, sy) of picture to (dx, dy) of the
// bitmap; what lies outside the picture or the bitmap is left out, however
// far out the coordinates are. Pictures with transparent pixels (the
// black-transparent copies) are copied with transparency, the others opaquely.
void CopyRect(QPainter& painter, int64_t dx, int64_t dy, const QImage& picture, int64_t sx,
              int64_t sy, int64_t w, int64_t h) {
  ClipAxis(dx, sx, w, picture.width(), ViewWidth);
  ClipAxis(dy, sy, h, picture.height(), ViewHeight);
  if (w <= 0 || h <= 0) return;
  painter.drawImage(
      QPoint(static_cast<int>(dx), static_cast<int>(dy)), picture,
      QRect(static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h)));
}

// The frame of an animated background strip for the tick count: (tick div
// slowness) mod frames, never negative; -1 for a strip without frames.
int64_t StripFrame(int32_t tick, int32_t slowness, int32_t frames) {
  if (frames <= 0) return -1;
  const int64_t frame = (int64_t{tick} / slowness) % frames;
  return frame < 0 ? frame + frames : frame;
}

// The weapon kind whose marker and name stand for the local player's
// selection, or -1 for none. A weapon key's kind beyond the weapon table is
// shown as kind 0, the way the tick fires it.
int64_t SelectedKind(const TPlayer& p) {
  const int32_t k = p.selected;
  int64_t kind = -1;
  if (k >= 1 && k <= 10) {
    kind = p.weapon_slots[k - 1];
    if (kind >= static_cast<int64_t>(WeaponTable.size())) kind = 0;
  } else if (k >= -5 && k <= -1) {
    kind = p.Wand(-k);
  }
  return kind < 0 ? -1 : kind;
}

// The name drawn over a figure: "Ann (+3)", "Ann (0)", "Ann (-2)".
std::string NameText(const TPlayer& p, int32_t score) {
  return p.name + (score > 0 ? " (+" : " (") + std::to_string(score) + ")";
}

struct PaintContext {
  Game& g;
  LevelView& view;
  const ViewOptions& options;
  ViewLabels& labels;
  QPainter& painter;
  const TMazeLevel& level;
  const TMazeObject* me;  // the local player's figure, nullptr when it has none
};

// Distance of the cell (x, y) from the local player's figure; without a
// figure everything counts as far away.
double DistanceFromMe(const PaintContext& c, int x, int y) {
  if (c.me == nullptr) return std::numeric_limits<double>::infinity();
  return Distance(c.me->x, c.me->y, x, y);
}

// A cell the local player cannot look into: not seen, or dark and 2 or more
// cells away. Such a cell shows fog and none of its objects.
bool Fogged(const PaintContext& c, int x, int y, uint32_t cell) {
  if (!IsSubset(CellSeen, cell)) return true;
  return IsSubset(CellDark, cell) && DistanceFromMe(c, x, y) >= 2;
}

const QImage* Sprite(const LevelView& view, int64_t t, int64_t s) {
  if (t < 0 || t >= static_cast<int64_t>(view.sprites.size())) return nullptr;
  const auto& group = view.sprites[t];
  if (s < 0 || s >= static_cast<int64_t>(group.size())) return nullptr;
  return &group[s];
}

void CellPass(PaintContext& c) {
  const int64_t water = StripFrame(c.g.TickCount, 2, c.view.WaterFrames);
  for (int i = 0; i < LevelWidth; ++i) {
    for (int j = 0; j < LevelHeight; ++j) {
      const uint32_t cell = CellAt(c.level, i + 1, j + 1);
      const int x = i * CellSize, y = j * CellSize;
      c.painter.fillRect(x, y, CellSize, CellSize, WindowsColour(FloorColour(cell)));
      if (Fogged(c, i + 1, j + 1, cell)) continue;
      if (IsSubset(CellWall, cell)) {
        CopyRect(c.painter, x, y, c.view.WallPicture, 0, 0, CellSize, CellSize);
      } else if (IsSubset(CellWater, cell) && water >= 0) {
        CopyRect(c.painter, x, y, c.view.WaterPicture, water * CellSize, 0, CellSize, CellSize);
      }
    }
  }
}

// Objects that stay undrawn although their cell is in sight: hidden traps,
// mines and exits, latent objects, hidden or destroyed ones, far objects in
// mist, and other players' invisible figures.
bool HiddenObject(const PaintContext& c, const TMazeObject& obj, const TPlayer* owner,
                  uint32_t cell) {
  if (Fogged(c, obj.x, obj.y, cell)) return true;
  if (IsSubset(CellMist, cell) && obj.t != GroupBlast && DistanceFromMe(c, obj.x, obj.y) >= 2.5) {
    return true;
  }
  if (obj.t == GroupMine && obj.v1 == 1) return true;
  if (obj.t == GroupPassage && obj.v3 == 1) return true;
  if (obj.t == GroupObstacle && (obj.act == act_switch || obj.s == 9)) return true;
  if (obj.t == GroupLatentObstacle) return true;
  if (obj.act == act_hide) return true;
  if (obj.t == GroupFigure && obj.act == act_destroy) return true;
  return owner != nullptr && owner->invis > 0 && owner != c.g.LocalPlayer;
}

// Advances the animation after a drawing; at the end of a cycle a pause of
// pause_min + Random(pause_max - pause_min) drawings follows, counted up from
// a negative anim.
void Animate(Game& g, TMazeObject& obj, const TMazeType& type) {
  if (type.pause_min == -1) {
    obj.anim = 0;
  } else {
    AddTo(obj.anim, 1);
  }
  if (obj.anim >= type.frames) {
    const uint32_t r = Random(g, static_cast<uint32_t>(int64_t{type.pause_max} - type.pause_min));
    obj.anim = Wrap(-(int64_t{r} + type.pause_min));
  }
}

// The name over a figure on the grid: right of the cell and a little above
// it; near the right edge it turns to the left of that edge and lower. A
// side-coloured outline (twelve shifted copies) under the white text keeps it
// readable on any floor.
void DrawName(PaintContext& c, const TMazeObject& obj, const TPlayer& p, int32_t score) {
  static constexpr int kOutline[12][2] = {{-1, -1}, {1, 1},  {-1, 1}, {1, -1}, {-1, 0}, {1, 0},
                                          {0, 1},   {0, -1}, {-2, 0}, {2, 0},  {0, 2},  {0, -2}};
  const QString text = QStringFromCp1251(NameText(p, score));
  const int w = c.view.metrics.horizontalAdvance(text);
  int bx = obj.x * CellSize;
  int by = (obj.y - 1) * CellSize - 8;
  if (bx >= ViewWidth - w) {
    bx -= w;
    by += 16;
  }
  by = std::max(by, 0);
  // (bx, by) is the top left of the text; Qt places text by its baseline.
  const int baseline = by + c.view.metrics.ascent();
  const QRgb side =
      p.index >= 0 && p.index < MaxSlots ? c.options.slotColours[p.index] : qRgb(0, 0, 0);
  c.painter.setPen(QColor(qRed(side), qGreen(side), qBlue(side)));
  for (const auto& d : kOutline) c.painter.drawText(QPoint(bx + d[0], baseline + d[1]), text);
  c.painter.setPen(QColor(255, 255, 255));
  c.painter.drawText(QPoint(bx, baseline), text);
}

// Draws one object of the shown level and advances its animation. A player's
// figure also rewrites its slot label, whether it is drawn or not.
void DrawObject(PaintContext& c, TMazeObject& obj) {
  const TMazeType* type = FindType(*c.view.catalogue, obj.t, obj.s);
  const QImage* sprite = Sprite(c.view, obj.t, obj.s);
  if (type == nullptr || sprite == nullptr) return;

  const TPlayer* owner = obj.t == GroupFigure ? obj.player : nullptr;
  int32_t score = 0;
  if (owner != nullptr) {
    score = Score(*owner);
    if (owner->index >= 0 && owner->index < MaxSlots) {
      c.labels.slotTouched[owner->index] = true;
      c.labels.slotCaptions[owner->index] = "(" + std::to_string(score) + ")_" + owner->name;
    }
  }

  if (!OnGrid(obj.x, obj.y)) return;
  const uint32_t cell = CellAt(c.level, obj.x, obj.y);
  if (HiddenObject(c, obj, owner, cell)) return;

  // A thrown switch shows frame 1.
  if (obj.t == GroupSwitch) obj.anim = obj.act == act_switch ? 1 : 0;

  // Sprites larger or smaller than a cell are centred on it.
  const int64_t size = type->size;
  const int64_t px = int64_t{obj.x - 1} * CellSize - (size - CellSize) / 2;
  const int64_t py = int64_t{obj.y - 1} * CellSize - (size - CellSize) / 2;
  if ((obj.t == GroupDoor && obj.v0 == 1) ||
      ((obj.t == GroupCheckpoint || obj.t == GroupMapGoal) && obj.v5 == 1)) {
    CopyRect(c.painter, px + 2, py + 2, c.view.WallPicture, 0, 0, 20, 20);
  }
  const int64_t column = std::max(obj.anim, 0);
  const int64_t row = type->dir_rows[std::max(obj.dir, 0) % 4];
  CopyRect(c.painter, px, py, *sprite, column * size, row * size, size, size);

  Animate(c.g, obj, *type);

  if (owner != nullptr && c.options.showNames) DrawName(c, obj, *owner, score);
}

void WeaponMarker(PaintContext& c) {
  static const std::string none = Cp1251FromUtf8("Нет");
  const int64_t kind = SelectedKind(*c.g.LocalPlayer);
  const QImage* marker = kind >= 0 ? Sprite(c.view, GroupReadyMarker, kind) : nullptr;
  if (marker != nullptr && c.me != nullptr) {
    CopyRect(c.painter, int64_t{c.me->x - 1} * CellSize, int64_t{c.me->y - 1} * CellSize, *marker,
             0, 0, CellSize, CellSize);
  }
  const TMazeType* weapon = kind >= 0 ? FindType(*c.view.catalogue, GroupShot, kind) : nullptr;
  c.labels.LPrepare = weapon != nullptr ? weapon->name : none;
}

void MistPass(PaintContext& c) {
  const int64_t frame = StripFrame(c.g.TickCount, 15, c.view.MistFrames);
  if (frame < 0) return;
  for (int i = 0; i < LevelWidth; ++i) {
    for (int j = 0; j < LevelHeight; ++j) {
      const uint32_t cell = CellAt(c.level, i + 1, j + 1);
      if (IsSubset(CellMist | CellSeen, cell)) {
        CopyRect(c.painter, i * CellSize, j * CellSize, c.view.MistPicture, frame * CellSize, 0,
                 CellSize, CellSize);
      }
    }
  }
}

void FogPass(PaintContext& c) {
  for (int i = 0; i < LevelWidth; ++i) {
    for (int j = 0; j < LevelHeight; ++j) {
      if (Fogged(c, i + 1, j + 1, CellAt(c.level, i + 1, j + 1))) {
        CopyRect(c.painter, i * CellSize, j * CellSize, c.view.FogPicture, 0, 0, CellSize,
                 CellSize);
      }
    }
  }
}

}  // namespace

LevelView::LevelView(std::shared_ptr<const Catalogue> cat)
    : catalogue(std::move(cat)),
      OffscreenBitmap(ViewWidth, ViewHeight, QImage::Format_RGB32),
      font(ViewFont()),
      metrics(font) {
  assert(catalogue != nullptr && catalogue->pictures != nullptr);
  const CataloguePictures& pictures = *catalogue->pictures;
  OffscreenBitmap.fill(0xFF000000u);
  WallPicture = pictures.WallPicture.convertToFormat(QImage::Format_RGB32);
  FogPicture = pictures.FogPicture.convertToFormat(QImage::Format_RGB32);
  WaterPicture = pictures.WaterPicture.convertToFormat(QImage::Format_RGB32);
  MistPicture = BlackTransparent(pictures.MistPicture);
  MistFrames = catalogue->MistFrames;
  WaterFrames = catalogue->WaterFrames;
  sprites.reserve(catalogue->ObjectTypes.size());
  for (size_t t = 0; t < catalogue->ObjectTypes.size(); ++t) {
    auto& out = sprites.emplace_back();
    out.reserve(catalogue->ObjectTypes[t].size());
    for (size_t s = 0; s < catalogue->ObjectTypes[t].size(); ++s) {
      out.push_back(BlackTransparent(SheetOf(*catalogue, static_cast<int64_t>(t), static_cast<int64_t>(s))));
    }
  }
}

bool PaintLevelView(Game& g, LevelView& view, const ViewOptions& options, ViewLabels& labels) {
  labels.slotTouched.fill(false);
  if (g.ServerMode) return false;
  TMazeLevel* level = CurrentLevel(g);
  if (level == nullptr || !g.GameRunning || g.Players.empty() || g.LocalPlayer == nullptr) {
    return false;
  }

  QPainter painter(&view.OffscreenBitmap);
  painter.setFont(view.font);
  PaintContext c{g, view, options, labels, painter, *level, g.objects.Get(g.LocalPlayer->obj)};

  CellPass(c);
  // Objects with up = 1 lie over those with up = 0 whatever their chain order.
  for (uint8_t layer : {uint8_t{0}, uint8_t{1}}) {
    ForEachInChain(g.objects, level->objects, [&](TMazeObject& o) {
      if (o.up == layer) DrawObject(c, o);
    });
  }
  WeaponMarker(c);
  MistPass(c);
  FogPass(c);
  return true;
}

}  // namespace quorvex
