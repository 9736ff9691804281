// Drawing a level: cells, fog and mist, which objects show, layers, sprite
// placement and facing, animation, the weapon marker, names and slot labels;
// checked pixel by pixel on a level of flat-coloured pictures.
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>

#include "core/world/groups.h"
#include "core/world/random.h"
#include "tests/render/render_world.h"

// Rectangles in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace quorvex::render_test {
namespace {

// The local figure stands at (10, 10); it is a kind-0 figure of group 0.
constexpr int MeX = 10, MeY = 10;

// One row of the table below. Each case gets a fresh world with the local figure at (10, 10), so
// dx and dy are also the offsets from which the distance to the figure follows: dx 1, dy 1 is sqrt
// 2.
struct CellCase {
  const char* name;
  uint32_t cell;  // the word of the cell at (MeX + dx, MeY + dy)
  int dx, dy;
  int32_t tick;
  QRgb centre;  // colour at the cell's centre
  QRgb corner;  // colour at pixel (1, 1) of the cell (under the mist's corner)
};

// Two pixels per case are enough to tell the layers apart. The test mist colours only the top-left
// 4 x 4 pixels of a cell, so pixel (1, 1) shows the mist while the centre still shows what lies
// beneath it.
TEST(LevelViewCells, FloorWallWaterMistAndFog) {
  const uint32_t seen = LoadedFloor | CellSeen;
  // Darkness depends on distance: a dark cell shows at sqrt 2 but is fogged from 2 on, walls
  // included. The mist picture itself is drawn near and far alike. Ticks 3 and 5 are both odd yet
  // give different water frames, so the frame is not simply the parity of the tick, and a negative
  // tick must still select a valid frame.
  const CellCase cases[] = {
      {"seen floor", seen, 3, 0, 0, GreyFloor, GreyFloor},
      {"own floor colour, 0x00BBGGRR", 0x11223300u | CellSeen, 3, 0, 0, 0x332211, 0x332211},
      {"unseen floor", LoadedFloor, 3, 0, 0, FogColour, FogColour},
      {"unseen wall", LoadedFloor | CellWall, 1, 0, 0, FogColour, FogColour},
      {"wall", seen | CellWall, 3, 0, 0, WallColour, WallColour},
      {"water at tick 0", seen | CellWater, 3, 0, 0, WaterColour[0], WaterColour[0]},
      {"water at tick 3", seen | CellWater, 3, 0, 3, WaterColour[1], WaterColour[1]},
      {"water at tick 5", seen | CellWater, 3, 0, 5, WaterColour[0], WaterColour[0]},
      {"water at tick -3", seen | CellWater, 3, 0, -3, WaterColour[1], WaterColour[1]},
      {"dark at distance 2", seen | CellDark, 2, 0, 0, FogColour, FogColour},
      {"dark at distance sqrt 2", seen | CellDark, 1, 1, 0, GreyFloor, GreyFloor},
      {"dark wall at distance 3", seen | CellDark | CellWall, 0, 3, 0, FogColour, FogColour},
      {"dark wall at distance 1", seen | CellDark | CellWall, 0, 1, 0, WallColour, WallColour},
      {"mist near", seen | CellMist, 1, 0, 0, GreyFloor, MistColour[0]},
      {"mist far", seen | CellMist, 5, 5, 0, GreyFloor, MistColour[0]},
      {"mist at tick 15", seen | CellMist, 5, 0, 15, GreyFloor, MistColour[1]},
      {"mist over water", seen | CellMist | CellWater, 5, 0, 0, WaterColour[0], MistColour[0]},
      {"unseen mist", LoadedFloor | CellMist, 1, 0, 0, FogColour, FogColour},
      {"dark mist far", seen | CellMist | CellDark, 4, 0, 0, FogColour, FogColour},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderWorld w;
    w.Figure(w.AddPlayer("Ann"), MeX, MeY);
    w.g.TickCount = c.tick;
    // The word is replaced as a whole, so a case has to carry CellSeen itself; the cells of the
    // world start out as seen floor.
    w.Cell(MeX + c.dx, MeY + c.dy) = c.cell;
    ASSERT_TRUE(w.Paint());
    EXPECT_EQ(w.CellPixel(MeX + c.dx, MeY + c.dy), c.centre);
    EXPECT_EQ(w.CellPixel(MeX + c.dx, MeY + c.dy, 1, 1), c.corner);
    EXPECT_EQ(w.CellPixel(1, 1), GreyFloor);  // the rest of the level is untouched
  }
}

// The column goes into the red byte of the floor colour and the row into the green one, so a cell
// drawn at the wrong place, or with x and y swapped, shows a colour that belongs to another cell.
// Cell (3, 7), for example, must come out as 0x030700.
TEST(LevelViewCells, EveryCellIsDrawnInItsPlace) {
  RenderWorld w;
  w.Figure(w.AddPlayer("Ann"), 1, 1);
  // Each cell gets its own floor colour; the figure's cell is checked apart.
  for (int x = 1; x <= LevelWidth; ++x) {
    for (int y = 1; y <= LevelHeight; ++y) {
      w.Cell(x, y) = (uint32_t(x) << 8 | uint32_t(y) << 16) | CellSeen;
    }
  }
  ASSERT_TRUE(w.Paint());
  for (int x = 1; x <= LevelWidth; ++x) {
    for (int y = 1; y <= LevelHeight; ++y) {
      const QRgb expected = qRgb(x, y, 0) & 0xFFFFFFu;
      // The first and last pixel of the 24 x 24 cell are compared, which catches a shift by a
      // single pixel in either direction. Both lie in the transparent 4-pixel border of the
      // figure's sprite, so cell (1, 1) passes the same check although the figure stands on it.
      ASSERT_EQ(w.CellPixel(x, y, 0, 0), expected) << x << "," << y;
      ASSERT_EQ(w.CellPixel(x, y, 23, 23), expected) << x << "," << y;
    }
  }
}

// The set function changes the object after it has been placed and before the level is painted;
// drawn tells whether the sprite's colour must appear at the centre of the cell.
struct ObjectCase {
  const char* name;
  int t, s;
  uint32_t cell;
  int dx, dy;
  std::function<void(TMazeObject&)> set;
  bool drawn;
};

// Three kinds of rule meet here: the state of the cell, the distance to the local figure, and the
// object's own fields. Objects in mist show at sqrt 5 but not at sqrt 8. The blast of group 30 is
// exempt from the mist rule but not from the dark one. Being destroyed hides a figure, while other
// objects stay visible.
TEST(LevelViewObjects, WhatIsHiddenAndWhatShows) {
  const uint32_t seen = LoadedFloor | CellSeen;
  const auto none = [](TMazeObject&) {};
  const ObjectCase cases[] = {
      {"plain object", 7, 1, seen, 3, 0, none, true},
      {"unseen cell", 7, 1, LoadedFloor, 1, 0, none, false},
      {"dark at distance 2", 7, 1, seen | CellDark, 0, 2, none, false},
      {"dark at distance sqrt 2", 7, 1, seen | CellDark, -1, 1, none, true},
      {"mist at distance sqrt 5", 7, 1, seen | CellMist, 2, 1, none, true},
      {"mist at distance sqrt 8", 7, 1, seen | CellMist, 2, 2, none, false},
      {"mist at distance 3", 7, 1, seen | CellMist, 3, 0, none, false},
      {"blast in mist at distance 3", 30, 0, seen | CellMist, 3, 0, none, true},
      {"blast in the dark at distance 3", 30, 0, seen | CellDark, 3, 0, none, false},
      {"armed hidden mine", 10, 2, seen, 3, 0, [](TMazeObject& o) { o.v1 = 1; }, false},
      {"visible mine", 10, 2, seen, 3, 0, [](TMazeObject& o) { o.v1 = 2; }, true},
      {"hidden exit", 21, 0, seen, 3, 0, [](TMazeObject& o) { o.v3 = 1; }, false},
      {"exit", 21, 0, seen, 3, 0, none, true},
      {"trap firing", 12, 1, seen, 3, 0, [](TMazeObject& o) { o.act = act_switch; }, false},
      {"trap kind 9", 12, 9, seen, 3, 0, none, false},
      {"trap", 12, 1, seen, 3, 0, none, true},
      {"latent object", 15, 0, seen, 3, 0, none, false},
      {"hidden object", 7, 1, seen, 3, 0, [](TMazeObject& o) { o.act = act_hide; }, false},
      {"destroyed object", 7, 1, seen, 3, 0, [](TMazeObject& o) { o.act = act_destroy; }, true},
      {"destroyed figure", 0, 1, seen, 3, 0, [](TMazeObject& o) { o.act = act_destroy; }, false},
      {"figure without a player", 0, 1, seen, 3, 0, none, true},
      {"group beyond the catalogue", 31, 0, seen, 3, 0, none, false},
      {"kind beyond the group", 7, 10, seen, 3, 0, none, false},
  };
  for (const ObjectCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderWorld w;
    w.Figure(w.AddPlayer("Ann"), MeX, MeY);
    const int x = MeX + c.dx, y = MeY + c.dy;
    w.Cell(x, y) = c.cell;
    TMazeObject& o = w.Place(c.t, c.s, x, y);
    // Place has already put the object into the level, so the change goes through the reference to
    // the very object that will be painted.
    c.set(o);
    ASSERT_TRUE(w.Paint());
    const QRgb sprite = SpriteColour(c.t, c.s);
    if (c.drawn) {
      EXPECT_EQ(w.CellPixel(x, y), sprite);
    } else {
      EXPECT_NE(w.CellPixel(x, y), sprite);
      // A hidden object must not change how its cell looks: the corner is fog exactly when the
      // cell is unseen or dark. This shortcut holds because the hidden cases on dark cells all lie
      // at distance 2 or more; a hidden object on a nearer dark cell would need a different
      // expectation.
      EXPECT_EQ(w.CellPixel(x, y, 1, 1) == FogColour,
                !IsSubset(CellSeen, c.cell) || IsSubset(CellDark, c.cell));
    }
  }
}

// The figure's own position gives no exemption from the seen flag. At distance 0 the sprite would
// otherwise cover the centre pixel, so finding fog there shows that the fog wins over the figure.
TEST(LevelViewObjects, OwnFigureUnseenIsFoggedToo) {
  RenderWorld w;
  w.Figure(w.AddPlayer("Ann"), MeX, MeY);
  w.Cell(MeX, MeY) = LoadedFloor;
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(w.CellPixel(MeX, MeY), FogColour);
}

// Invisibility hides a figure only from other players. Ann is added first and is therefore the
// local player, so her sprite stays although both counters are 50.
TEST(LevelViewObjects, InvisibleOtherPlayerHiddenOwnFigureShown) {
  RenderWorld w;
  TPlayer& me = w.AddPlayer("Ann");
  TPlayer& other = w.AddPlayer("Bob");
  // Must be set before Figure(), which takes the kind of the new object from pic. Different kinds
  // give the two figures different colours.
  other.pic = 1;
  w.Figure(me, MeX, MeY);
  w.Figure(other, MeX + 1, MeY);
  me.invis = 50;
  other.invis = 50;
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(w.CellPixel(MeX, MeY), SpriteColour(GroupFigure, 0));
  EXPECT_EQ(w.CellPixel(MeX + 1, MeY), GreyFloor);
  // The hidden figure's slot label is rewritten all the same.
  EXPECT_TRUE(w.labels.slotTouched[1]);

  // The same world is painted again with only this counter cleared, so the sprite that now appears
  // can be put down to the counter alone.
  other.invis = 0;
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(w.CellPixel(MeX + 1, MeY), SpriteColour(GroupFigure, 1));
}

struct LayerCase {
  const char* name;
  uint8_t firstUp, secondUp;
  int onTop;  // 0 = the first object of the chain, 1 = the second
};

// Objects with up 0 are drawn first and those with up 1 after them, each group in chain order, so
// the last one drawn covers the others. Any chain position loses to the layer: an earlier object
// with up 1 still covers a later one with up 0.
TEST(LevelViewObjects, UpperLayerOverLowerThenChainOrder) {
  const LayerCase cases[] = {
      {"both lower: the later one on top", 0, 0, 1},
      {"both upper: the later one on top", 1, 1, 1},
      {"earlier upper over later lower", 1, 0, 0},
      {"later upper over earlier lower", 0, 1, 1},
      {"up 2 is in no layer", 0, 2, 0},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderWorld w;
    w.Figure(w.AddPlayer("Ann"), 1, 1);
    // Place appends to the end of the chain, so the order of these two calls is the chain order
    // under test. Both sprites cover the same square, which leaves only the upper one visible at
    // the centre.
    w.Place(GroupGold, 0, 5, 5).up = c.firstUp;
    w.Place(GroupGold, 1, 5, 5).up = c.secondUp;
    ASSERT_TRUE(w.Paint());
    EXPECT_EQ(w.CellPixel(5, 5), SpriteColour(GroupGold, c.onTop));
  }
}

// The sprite's left edge is (x - 1) * 24 + 12 - size / 2, and likewise for its top. Pixels just
// inside and just outside the edges are probed, so a sprite aligned to the corner of its cell, or
// shifted by one, fails.
TEST(LevelViewObjects, SpritesAreCentredOnTheirCellAndClipped) {
  struct Case {
    int kind, x, y;
    std::vector<std::pair<std::pair<int, int>, bool>> pixels;  // pixel, covered by the sprite
  };
  const QRgb big = SpriteColour(GroupDecoration, BigKind);
  const QRgb small = SpriteColour(GroupDecoration, SmallKind);
  const Case cases[] = {
      // 32 pixels on (1, 1): starts at (-4, -4), so covers (0..27, 0..27).
      {BigKind, 1, 1, {{{0, 0}, true}, {{27, 27}, true}, {{28, 10}, false}, {{10, 28}, false}}},
      // 32 pixels on (39, 23): (908..939, 524..555) clipped at the far edges.
      {BigKind, 39, 23, {{{908, 524}, true}, {{935, 551}, true}, {{907, 530}, false}}},
      // 16 pixels on (2, 2): (28..43, 28..43).
      {SmallKind, 2, 2, {{{28, 28}, true}, {{43, 43}, true}, {{27, 30}, false}, {{44, 30}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.x << "," << c.y);
    RenderWorld w;
    // The figure stands in the middle of the level, away from the probed pixels, so its sprite
    // cannot be mistaken for a decoration.
    w.Figure(w.AddPlayer("Ann"), 20, 12);
    w.Place(GroupDecoration, c.kind, c.x, c.y);
    ASSERT_TRUE(w.Paint());
    for (const auto& [pixel, covered] : c.pixels) {
      EXPECT_EQ(w.Pixel(pixel.first, pixel.second),
                covered ? (c.kind == BigKind ? big : small) : GreyFloor)
          << pixel.first << "," << pixel.second;
    }
  }
}

// The monster type maps directions 0 to 3 to rows 0 to 3. Larger directions wrap round, so 5 gives
// the same row as 1. Negative ones do not wrap: -1 shows row 0 and not row 3, and INT_MIN must
// give row 0 as well.
TEST(LevelViewObjects, FacingPicksTheTurnedRow) {
  // The type's picture is coloured in its top half; row r is it turned by r
  // quarter turns clockwise.
  struct Case {
    int dir;
    int u, v;  // a pixel of the cell inside the coloured half
  };
  const Case cases[] = {{-1, 12, 4}, {0, 12, 4}, {1, 19, 12}, {2, 12, 19},
                        {3, 4, 12},  {4, 12, 4}, {5, 19, 12}, {INT_MIN, 12, 4}};
  const QRgb colour = SpriteColour(GroupMonster, HalfKind);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dir " << c.dir);
    RenderWorld w;
    w.Figure(w.AddPlayer("Ann"), 1, 1);
    w.Place(GroupMonster, HalfKind, 5, 5).dir = c.dir;
    ASSERT_TRUE(w.Paint());
    EXPECT_EQ(w.CellPixel(5, 5, c.u, c.v), colour);
    // Mirroring the pixel through the middle of the cell turns (12, 4) into (11, 19). That half is
    // black in the picture and so transparent, which rules out a sprite that fills the whole cell.
    EXPECT_EQ(w.CellPixel(5, 5, 23 - c.u, 23 - c.v), GreyFloor);  // the opposite half
  }
}

// Which field counts depends on the group: v0 for group 22, v5 for groups 8 and 24. The negative
// cases set the other field, so reading the wrong one fails. Group 7 gets no square even with both
// fields set.
TEST(LevelViewObjects, BackingSquareUnderClosedDoorsAndCheckpoints) {
  struct Case {
    int t, v0, v5;
    bool backed;
  };
  const Case cases[] = {
      {22, 1, 0, true}, {22, 0, 1, false}, {8, 0, 1, true},
      {24, 0, 1, true}, {24, 1, 0, false}, {7, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "group " << c.t);
    RenderWorld w;
    w.Figure(w.AddPlayer("Ann"), 1, 1);
    TMazeObject& o = w.Place(c.t, 0, 5, 5);
    o.v0 = c.v0;
    o.v5 = c.v5;
    ASSERT_TRUE(w.Paint());
    // The sprite's transparent border shows the 20 x 20 square at (2..21).
    const QRgb border = c.backed ? WallColour : GreyFloor;
    // The sprite's coloured part covers pixels 4 to 19. Pixels 2 and 21 are therefore the
    // outermost ones of the square seen through the transparent border, while 1 and 22 must
    // already be floor again.
    EXPECT_EQ(w.CellPixel(5, 5, 2, 2), border);
    EXPECT_EQ(w.CellPixel(5, 5, 21, 21), border);
    EXPECT_EQ(w.CellPixel(5, 5, 1, 1), GreyFloor);
    EXPECT_EQ(w.CellPixel(5, 5, 22, 22), GreyFloor);
    EXPECT_EQ(w.CellPixel(5, 5), SpriteColour(c.t, 0));
  }
}

// The counter anim holds the frame to show, or a negative number during a pause. Painting advances
// it, not the game tick, and the length of the pause is drawn from the game's own generator, so
// the number of draws made while painting affects every later user of that generator.
TEST(LevelViewAnimation, FramesAdvancePerDrawingAndPausesComeFromTheGenerator) {
  RenderWorld w;
  w.Figure(w.AddPlayer("Ann"), 1, 1);
  TMazeObject& o = w.Place(GroupCave, AnimatedKind, 5, 5);
  w.g.rng.seed = 12345;
  // Three frames, then a pause of 2 + Random(7 - 2) drawings showing frame 0.
  for (int f = 0; f < 3; ++f) {
    const uint32_t seed = w.g.rng.seed;
    ASSERT_TRUE(w.Paint());
    EXPECT_EQ(w.CellPixel(5, 5), FrameColour(f)) << "frame " << f;
    if (f < 2) {
      EXPECT_EQ(o.anim, f + 1);
      EXPECT_EQ(w.g.rng.seed, seed) << "no draw within the cycle";
    }
  }
  // A second generator with the same starting seed repeats the draw the painting should have made.
  // Equal seeds afterwards prove that it was the same single draw; a second draw would leave the
  // two apart.
  RandomGenerator expected;
  expected.seed = 12345;
  const int32_t pause = 2 + static_cast<int32_t>(expected.Random(5));
  EXPECT_EQ(o.anim, -pause);
  EXPECT_EQ(w.g.rng.seed, expected.seed) << "exactly one draw";
  // Each drawing of the pause raises the counter by one until it reaches 0. A pause of 4 runs -4,
  // -3, -2, -1, 0 and shows frame 0 throughout.
  for (int i = 0; i < pause; ++i) {
    ASSERT_TRUE(w.Paint());
    EXPECT_EQ(w.CellPixel(5, 5), FrameColour(0));
  }
  EXPECT_EQ(o.anim, 0);
  // At 0 the ordinary cycle starts again, so frame 0 is shown once more before frame 1. No new
  // pause is due yet, which is why the seed stays as it was.
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(w.CellPixel(5, 5), FrameColour(0));
  EXPECT_EQ(o.anim, 1);
  EXPECT_EQ(w.g.rng.seed, expected.seed);
}

// Only objects that are really drawn advance. The hidden one and the one off the grid both stand
// at frame 2, the last of the cycle, so advancing either would start a pause and also change the
// seed checked at the end.
TEST(LevelViewAnimation, UndrawnObjectsKeepTheirFrameAndStillOnesStayAtZero) {
  RenderWorld w;
  w.Figure(w.AddPlayer("Ann"), 1, 1);
  TMazeObject& hidden = w.Place(GroupCave, AnimatedKind, 5, 5);
  hidden.anim = 2;
  hidden.act = act_hide;
  TMazeObject& still = w.Place(GroupGold, 0, 6, 5);  // pause_min -1
  // A counter left over from elsewhere: a type whose pause_min is -1 does not animate, and drawing
  // it resets the counter to 0.
  still.anim = 5;
  TMazeObject& offGrid = w.Place(GroupCave, AnimatedKind, 0, 0);
  offGrid.anim = 2;
  w.g.rng.seed = 7;
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(hidden.anim, 2);
  EXPECT_EQ(offGrid.anim, 2);
  EXPECT_EQ(still.anim, 0);
  EXPECT_EQ(w.g.rng.seed, 7u);
}

TEST(LevelViewAnimation, SwitchShowsFrameOneWhileThrown) {
  for (int act : {act_none, act_switch}) {
    RenderWorld w;
    w.Figure(w.AddPlayer("Ann"), 1, 1);
    TMazeObject& sw = w.Place(GroupSwitch, 0, 5, 5);
    sw.act = act;
    // The counter is set to the opposite of the expected frame, so the test passes only if the
    // frame comes from the object's act and not from anim.
    sw.anim = act == act_switch ? 0 : 1;
    ASSERT_TRUE(w.Paint());
    EXPECT_EQ(w.CellPixel(5, 5), FrameColour(act == act_switch ? 1 : 0)) << "act " << act;
    EXPECT_EQ(sw.anim, 0);  // not animated: back to 0 after the drawing
  }
}

// A row names the key through selected: 1 to 10 are the weapon keys, -1 to -5 the spell keys, and
// 0 is nothing.
struct MarkerCase {
  const char* name;
  int selected;
  int held;  // the kind the selected weapon key or spell key holds
  int kind;  // the marker shown, -1 none
  const char* prepare;
};

// Weapon and spell keys treat the same kind differently: kind 7 on a weapon key falls back to kind
// 0, on a spell key it stays 7. Empty slots, kinds outside the catalogue and selections outside
// the keys all give no marker and the caption for none.
TEST(LevelViewMarker, SelectedWeaponOrSpellMarksTheFigureAndNamesTheKind) {
  const MarkerCase cases[] = {
      {"weapon key 2", 2, 1, 1, "Ракета"},
      {"weapon key 8 holding kind 7 shows kind 0", 8, 7, 0, "Пуля"},
      {"weapon key 10 holding kind 6", 10, 6, 6, "Граната"},
      {"weapon key holding a negative kind", 3, -4, -1, "Нет"},
      {"spell key 1", -1, 3, 3, "Огненный шар"},
      {"spell key 5 holding kind 7 keeps it", -5, 7, 7, "Дротик"},
      {"empty spell slot", -2, -1, -1, "Нет"},
      {"spell kind beyond the catalogue", -3, 40, -1, "Нет"},
      {"nothing selected", 0, 0, -1, "Нет"},
      {"selection beyond the keys", 11, 0, -1, "Нет"},
      {"selection below the spell keys", -6, 0, -1, "Нет"},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderWorld w;
    TPlayer& me = w.AddPlayer("Ann");
    w.Figure(me, MeX, MeY);
    me.selected = c.selected;
    // The range checks keep the test itself from writing outside the slots: selections 11 and -6
    // have no key to fill. Weapon key n is element n - 1, while Wand counts from 1, so selection
    // -5 becomes Wand(5).
    if (c.selected >= 1 && c.selected <= 10) me.weapon_slots[c.selected - 1] = c.held;
    if (c.selected >= -5 && c.selected <= -1) me.Wand(-c.selected) = c.held;
    ASSERT_TRUE(w.Paint());
    // The marker's 8 x 8 centre lies over the figure's 16 x 16 square.
    EXPECT_EQ(w.CellPixel(MeX, MeY), c.kind >= 0 ? SpriteColour(GroupReadyMarker, c.kind)
                                                  : SpriteColour(GroupFigure, 0));
    // Pixel (5, 5) lies inside the figure's square (4 to 19) but outside the marker's (8 to 15),
    // so the figure must still be visible round the marker.
    EXPECT_EQ(w.CellPixel(MeX, MeY, 5, 5), SpriteColour(GroupFigure, 0));
    EXPECT_EQ(Utf8FromCp1251(w.labels.LPrepare), c.prepare);
  }
}

TEST(LevelViewMarker, UnderTheFog) {
  RenderWorld w;
  TPlayer& me = w.AddPlayer("Ann");
  w.Figure(me, MeX, MeY);
  // Relies on weapon key 1 holding kind 0 in a new player. Fog hides the marker in the picture,
  // but the caption is still updated.
  me.selected = 1;
  w.Cell(MeX, MeY) = LoadedFloor;
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(w.CellPixel(MeX, MeY), FogColour);
  EXPECT_EQ(Utf8FromCp1251(w.labels.LPrepare), "Пуля");
}

// The bounding box of the pixels of one colour; empty() when there are none.
QRect PixelsOf(const QImage& image, QRgb colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // The top byte is masked off because image pixels carry alpha and the colours of the tests
      // do not. Uniting a null rectangle with another gives the other one, so the first match sets
      // the box without dragging in (0, 0).
      if ((image.pixel(x, y) & 0xFFFFFFu) == colour) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// The white pixels of text drawn with the view's font, top left at (x, y).
QRect TextBox(const LevelView& view, const std::string& utf8, int x, int y) {
  // The image has the size of the view, so text that runs over an edge is cut at the same place as
  // in the real picture.
  QImage image(ViewWidth, ViewHeight, QImage::Format_RGB32);
  image.fill(0xFF000000u);
  QPainter painter(&image);
  painter.setFont(view.font);
  painter.setPen(Qt::white);
  // drawText takes a point on the baseline, not the top of the text, hence the added ascent.
  painter.drawText(QPoint(x, y + view.metrics.ascent()), QString::fromStdString(utf8));
  painter.end();
  return PixelsOf(image, 0xFFFFFF);
}

// The text normally starts at the right edge of the figure's cell, 8 pixels above its top: for (5,
// 5) at x 120, y 96 - 8 = 88. At the last column it is flipped to end at that edge and sits 8
// below the top, 96 + 8 = 104. In row 1 the unflipped y would be -8 and is held at 0.
TEST(LevelViewNames, BesideTheFigureFlippedAtTheRightEdgeAndKeptInside) {
  struct Case {
    int x, y;
    int amulets, wins, suicides;  // a3, a8, a4
    const char* text;
    bool flipped;
    int by;
  };
  const Case cases[] = {
      {5, 5, 39, 1, 0, "Ann (+5)", false, 88},
      {39, 5, 0, 0, 0, "Ann (0)", true, 104},
      {5, 1, 0, 0, 1, "Ann (-2)", false, 0},
      {39, 1, 0, 0, 0, "Ann (0)", true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << c.x << "," << c.y);
    RenderWorld w;
    TPlayer& me = w.AddPlayer("Ann");
    me.a[3] = c.amulets;
    me.a[8] = c.wins;
    me.a[4] = c.suicides;
    w.Figure(me, c.x, c.y);
    w.options.showNames = true;
    w.options.slotColours[0] = qRgb(255, 0, 0);
    ASSERT_TRUE(w.Paint());

    const int width = w.view.metrics.horizontalAdvance(QString::fromUtf8(c.text));
    const int bx = c.flipped ? c.x * 24 - width : c.x * 24;
    const QRect white = PixelsOf(w.view.OffscreenBitmap, 0xFFFFFF);
    // Needed before the comparison: if neither picture had a pure white pixel, two empty boxes
    // would compare equal and the test would prove nothing.
    ASSERT_FALSE(white.isEmpty());
    EXPECT_EQ(white, TextBox(w.view, c.text, bx, c.by));
    // The outline reaches two pixels round the white text, no further.
    const QRect outline = PixelsOf(w.view.OffscreenBitmap, 0xFF0000);
    ASSERT_FALSE(outline.isEmpty());
    // The cut to the view is needed for names at the border, where part of the two-pixel outline
    // can fall outside the picture.
    EXPECT_EQ(outline,
              white.adjusted(-2, -2, 2, 2).intersected(QRect(0, 0, ViewWidth, ViewHeight)));
  }
}

// The names are left at their default, off, yet painting still fills the slot labels. The label
// writes the score first and without a plus sign, unlike the name at the figure. Nine amulets and
// one suicide give -2, just what one suicide gives alone, so nine amulets add nothing.
TEST(LevelViewNames, OffDrawsNoNameButLabelsShowTheScore) {
  struct Case {
    const char* name;
    int a3, a4, a5, a6, a7, a8;
    const char* caption;
  };
  const Case cases[] = {
      {"Ann", 0, 0, 0, 0, 0, 0, "(0)_Ann"},
      {"Боб", 25, 0, 0, 0, 1, 0, "(3)_Боб"},
      {"Cid", 9, 1, 0, 0, 0, 0, "(-2)_Cid"},
      {"Dan", 0, 0, 1, 1, 0, 3, "(4)_Dan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderWorld w;
    TPlayer& me = w.AddPlayer(c.name);
    me.a[3] = c.a3;
    me.a[4] = c.a4;
    me.a[5] = c.a5;
    me.a[6] = c.a6;
    me.a[7] = c.a7;
    me.a[8] = c.a8;
    w.Figure(me, 5, 5);
    ASSERT_TRUE(w.Paint());
    EXPECT_TRUE(PixelsOf(w.view.OffscreenBitmap, 0xFFFFFF).isEmpty());
    EXPECT_TRUE(w.labels.slotTouched[0]);
    EXPECT_EQ(Utf8FromCp1251(w.labels.slotCaptions[0]), c.caption);
  }
}

// A label counts as touched when the player's figure belongs to the shown level, wherever it
// stands there. Cid has the same coordinates as Ann but on level 1, so only the level can tell
// them apart.
TEST(LevelViewNames, OnlyFiguresOfTheShownLevelTouchTheirLabels) {
  RenderWorld w;
  TPlayer& me = w.AddPlayer("Ann");
  TPlayer& gone = w.AddPlayer("Bob");
  TPlayer& elsewhere = w.AddPlayer("Cid");
  w.AddPlayer("Dan");  // no figure at all
  w.Figure(me, 5, 5);
  TMazeObject& dead = w.Figure(gone, 6, 6);
  dead.x = dead.y = -111;  // off the grid: the label still counts
  w.Figure(elsewhere, 5, 5, 1);
  // All flags start as true, so the false ones below show that painting clears them and does not
  // merely leave them unset.
  w.labels.slotTouched.fill(true);
  ASSERT_TRUE(w.Paint());
  EXPECT_TRUE(w.labels.slotTouched[0]);
  EXPECT_TRUE(w.labels.slotTouched[1]);
  EXPECT_FALSE(w.labels.slotTouched[2]);
  EXPECT_FALSE(w.labels.slotTouched[3]);
  EXPECT_EQ(Utf8FromCp1251(w.labels.slotCaptions[1]), "(0)_Bob");
}

// A painting that returns false must leave picture, animation counters and the weapon caption
// alone. The slot flags are the exception: the first painting sets flag 0, and the refused one
// still clears it.
TEST(LevelViewPaint, NothingToDrawLeavesTheLastPicture) {
  struct Case {
    const char* name;
    std::function<void(RenderWorld&)> set;
  };
  const Case cases[] = {
      {"dedicated server", [](RenderWorld& w) { w.g.ServerMode = true; }},
      {"game not running", [](RenderWorld& w) { w.g.GameRunning = false; }},
      {"no local player", [](RenderWorld& w) { w.g.LocalPlayer = nullptr; }},
      {"no shown level", [](RenderWorld& w) { w.g.LevelIndex = 5; }},
      {"no map", [](RenderWorld& w) { w.g.CurrentMapIndex = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderWorld w;
    TPlayer& me = w.AddPlayer("Ann");
    w.Figure(me, 5, 5);
    TMazeObject& animated = w.Place(GroupCave, AnimatedKind, 6, 6);
    ASSERT_TRUE(w.Paint());
    // copy() makes a separate image, so a later painting into the bitmap could not alter the
    // picture kept for comparison.
    const QImage before = w.view.OffscreenBitmap.copy();
    w.labels.LPrepare = "kept";
    // The cell under the figure becomes unseen after the first painting, so a second one that did
    // go through would draw fog and differ from the saved picture.
    w.Cell(5, 5) = LoadedFloor;
    c.set(w);
    EXPECT_FALSE(w.Paint());
    EXPECT_TRUE(w.view.OffscreenBitmap == before);
    EXPECT_EQ(animated.anim, 1);
    EXPECT_EQ(w.labels.LPrepare, "kept");
    EXPECT_FALSE(w.labels.slotTouched[0]);
  }
}

// The local player exists but has no figure, so there is no point to measure from. Dark cells are
// then fogged and objects in mist hidden, while plain cells and their objects are drawn as usual
// and the weapon caption is still set.
TEST(LevelViewPaint, WithoutAFigureEverythingCountsAsFar) {
  RenderWorld w;
  TPlayer& me = w.AddPlayer("Ann");
  me.selected = 1;
  w.Cell(5, 5) = LoadedFloor | CellSeen | CellDark;
  w.Cell(6, 6) = LoadedFloor | CellSeen | CellMist;
  w.Place(GroupGold, 0, 6, 6);
  w.Place(GroupGold, 1, 7, 7);
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(w.CellPixel(5, 5), FogColour);
  EXPECT_EQ(w.CellPixel(6, 6), GreyFloor);
  EXPECT_EQ(w.CellPixel(7, 7), SpriteColour(GroupGold, 1));
  EXPECT_EQ(Utf8FromCp1251(w.labels.LPrepare), "Пуля");
}

// Extreme values of position, direction, frame, group, kind and tick go through one painting,
// which must still succeed. Objects without a valid picture or cell are skipped, and a player
// index beyond the labels touches no label.
TEST(LevelViewPaint, OutlandishFieldsDrawNothingAndDoNoHarm) {
  RenderWorld w;
  TPlayer& me = w.AddPlayer("Ann");
  TMazeObject& f = w.Figure(me, 5, 5);
  me.selected = 1;
  me.index = 40;  // no label of its own
  w.options.showNames = true;
  TMazeObject& far = w.Place(GroupGold, 0, INT_MAX, INT_MIN);
  far.dir = INT_MAX;
  TMazeObject& wild = w.Place(GroupCave, AnimatedKind, 8, 8);
  wild.anim = INT_MAX;
  wild.dir = INT_MIN;
  w.Place(-1, 0, 9, 9);
  w.Place(GroupGold, INT_MIN, 9, 9);
  w.g.TickCount = INT_MIN;
  ASSERT_TRUE(w.Paint());
  EXPECT_EQ(w.CellPixel(8, 8), GreyFloor);  // its frame lies beyond the sheet
  EXPECT_LT(wild.anim, 0);                  // and its counter wraps into a pause
  EXPECT_EQ(w.CellPixel(9, 9), GreyFloor);
  for (bool touched : w.labels.slotTouched) EXPECT_FALSE(touched);

  f.x = -111;  // the local figure off the grid: no marker anywhere
  f.y = -111;
  ASSERT_TRUE(w.Paint());
  EXPECT_TRUE(PixelsOf(w.view.OffscreenBitmap, SpriteColour(GroupReadyMarker, 0)).isEmpty());
}

}  // namespace
}  // namespace quorvex::render_test
