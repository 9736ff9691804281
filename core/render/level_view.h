// Drawing the shown level as the local player sees it: floor, walls and
// water, the objects with their animation and facing, the selected weapon's
// marker, mist and fog, and the players' names, into one 936 x 552 picture.
//
// The window owns a LevelView for the life of the program and, on every paint
// (the window system's repaint, opening the "Игра" menu, the end of each world
// step), calls PaintLevelView and then copies view.OffscreenBitmap in one
// piece to (LevelViewLeft, LevelViewTop) of its client area, whether or not
// PaintLevelView drew: when there is nothing to draw the window shows the last
// picture. A dedicated server (ServerMode) neither paints nor copies. After a
// paint the window writes the texts of ViewLabels (Windows-1251; see
// QStringFromCp1251 in core/world/text.h) into its labels.
//
// Nothing here needs a display, but text needs a QGuiApplication (Qt's
// offscreen platform will do): create one before the LevelView.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRgb>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/world/catalogue.h"
#include "core/world/records.h"

namespace quorvex {

struct Game;

inline constexpr int ViewWidth = LevelWidth * CellSize;    // 936
inline constexpr int ViewHeight = LevelHeight * CellSize;  // 552
// Where the window places the picture: right of the 161-pixel status panel.
inline constexpr int LevelViewLeft = 162;
inline constexpr int LevelViewTop = 1;

// The drawing resources, prepared once from the catalogue so that a paint
// converts no picture: sprite sheets and the mist strip get copies in which
// black is transparent, the opaque pictures are kept as they are. Holds the
// catalogue it was made from; give it the catalogue the game uses (objects
// are drawn with this catalogue's types, names, sizes and frames), loaded
// with its pictures (LoadCatalogueWithPictures).
struct LevelView {
  explicit LevelView(std::shared_ptr<const Catalogue> catalogue);

  std::shared_ptr<const Catalogue> catalogue;

  // What the window shows, RGB32. Starts black; only PaintLevelView changes it.
  QImage OffscreenBitmap;
  QFont font;  // 8 pixels high, bold, drawn without smoothing
  QFontMetrics metrics;

  QImage WallPicture;   // opaque; its top-left 24 x 24 is the wall tile
  QImage FogPicture;    // opaque; its top-left 24 x 24 covers a hidden cell
  QImage WaterPicture;  // opaque strip of WaterFrames 24 x 24 frames
  QImage MistPicture;   // strip of MistFrames 24 x 24 frames, black made transparent
  int32_t MistFrames = 0;
  int32_t WaterFrames = 0;
  // sprites[t][s]: the sheet of ObjectTypes[t][s] with black made transparent.
  std::vector<std::vector<QImage>> sprites;
};

// What the main window owns and the paint reads.
struct ViewOptions {
  // The check mark of menu item N8 "Показывать имена..." (Tab): draw names.
  bool showNames = false;
  // Colour of label StaticText(n + 1) for slot n: the side colour the lobby
  // gives it, as Qt's 0xAARRGGBB (the alpha is ignored). Names are outlined in it.
  std::array<QRgb, MaxSlots> slotColours{};
};

// What the paint writes into the main window's labels. Texts are Windows-1251.
struct ViewLabels {
  // slotTouched[n]: the paint met slot n's figure and rewrote slotCaptions[n]
  // ("(score)_name") for label StaticText(n + 1). Reset by every paint; the
  // window leaves the captions of untouched slots as they are.
  std::array<bool, MaxSlots> slotTouched{};
  std::array<std::string, MaxSlots> slotCaptions;
  // Text of label LPrepare: the selected weapon kind's name, or "Нет".
  // Written only by a paint that drew (PaintLevelView returned true).
  std::string LPrepare;
};

// Draws the shown level into view.OffscreenBitmap as LocalPlayer sees it and
// fills labels. Draws nothing and returns false on a dedicated server
// (ServerMode) and when there is no shown level, no running game, no players
// or no local player; the bitmap then keeps the last picture.
//
// Drawing changes the world a little: each drawn object's `anim` advances,
// and the pause after an animation cycle is drawn from the game's generator
// (Random(g, n)); the next tick message reseeds the generator anyway.
// Allocates nothing but the label and name texts.
bool PaintLevelView(Game& g, LevelView& view, const ViewOptions& options, ViewLabels& labels);

}  // namespace quorvex
