// A small world for the drawing tests: a catalogue made in memory whose
// pictures are flat colours (so a pixel tells what was drawn there), one level
// of seen grey cells, players placed by hand, and a LevelView painting it.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game/create.h"
#include "core/game/game.h"
#include "core/render/catalogue_pictures.h"
#include "core/render/level_view.h"
#include "core/world/catalogue.h"
#include "core/world/cells.h"
#include "core/world/groups.h"
#include "core/world/object_pool.h"
#include "core/world/text.h"
#include "tests/support/objects.h"

namespace quorvex::render_test {

// Text needs a QGuiApplication; the tests and the benchmark run it on the
// offscreen platform unless told otherwise.
inline void EnsureGuiApplication() {
  static int argc = 1;
  static char name[] = "test_render";
  static char* argv[] = {name, nullptr};
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(argc, argv);
}

// Colours of the background pictures (RGB, as QImage::pixel gives them).
inline constexpr QRgb WallColour = 0x808080;
inline constexpr QRgb FogColour = 0x202020;
inline constexpr QRgb WaterColour[2] = {0x0000C0, 0x0000A0};
inline constexpr QRgb MistColour[2] = {0xE0E0FF, 0xD0D0F0};
inline constexpr QRgb GreyFloor = 0xC0C0C0;  // of LoadedFloor cells

// Every type's own colour; never black, grey, white or a background colour.
inline QRgb SpriteColour(int t, int s) {
  return qRgb(30 + t * 7, 40 + s * 20, 170 + (t + s) % 5) & 0xFFFFFFu;
}
// The frames of the animated type (group 4 kind 0).
inline QRgb FrameColour(int f) {
  return qRgb(250, 60 + 60 * f, 10) & 0xFFFFFFu;
}

// The kinds of groups whose pictures the tests look at:
inline constexpr int BigKind = 0;       // group 18: a 32 x 32 sprite without black
inline constexpr int SmallKind = 1;     // group 18: a 16 x 16 sprite without black
inline constexpr int HalfKind = 0;      // group 1: only the top half is coloured, turned rows 1..3
inline constexpr int AnimatedKind = 0;  // group 4: three frames, pauses of 2..6 drawings

inline QImage Picture(int width, int height, QRgb fill) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(0xFF000000u | fill);
  return image;
}

// The pictures of the types made by Type(), by the name Type() gives them.
inline std::map<std::string, QImage>& TypePictures() {
  static std::map<std::string, QImage> pictures;
  return pictures;
}

// A type of frames size x size squares; row0 is its picture, whose sheet
// TestCatalogue makes (MakeSheet) once every type is in place.
inline TMazeType Type(const QImage& row0, int pauseMin, int pauseMax,
                      std::array<uint8_t, 4> dirRows, const std::string& utf8Name) {
  TMazeType type;
  type.size = row0.height();
  type.frames = row0.width() / type.size;
  type.pause_min = pauseMin;
  type.pause_max = pauseMax;
  type.dir_rows = dirRows;
  type.name = Cp1251FromUtf8(utf8Name);
  type.picture = "picture" + std::to_string(TypePictures().size()) + ".bmp";
  TypePictures()[type.picture] = row0;
  return type;
}

// A 24 x 24 picture: a black (transparent) border of 4 pixels round a square
// of the given colour; markers (group 29) have a border of 8.
inline QImage Framed(QRgb colour, int border = 4) {
  QImage image = Picture(24, 24, 0);
  for (int y = border; y < 24 - border; ++y) {
    for (int x = border; x < 24 - border; ++x) image.setPixel(x, y, 0xFF000000u | colour);
  }
  return image;
}

// Framed squares of the given colours side by side: the frames of a type.
inline QImage Strip(std::initializer_list<QRgb> colours) {
  QImage strip = Picture(24 * static_cast<int>(colours.size()), 24, 0);
  QPainter painter(&strip);
  int x = 0;
  for (QRgb colour : colours) {
    painter.drawImage(x, 0, Framed(colour));
    x += 24;
  }
  return strip;
}

inline std::shared_ptr<const Catalogue> TestCatalogue() {
  static const std::shared_ptr<const Catalogue> shared = [] {
    auto cat = std::make_shared<Catalogue>();
    auto pictures = std::make_shared<CataloguePictures>();
    pictures->WallPicture = Picture(24, 24, WallColour);
    pictures->FogPicture = Picture(24, 24, FogColour);
    pictures->WaterPicture = Picture(48, 24, WaterColour[0]);
    for (int y = 0; y < 24; ++y) {
      for (int x = 24; x < 48; ++x) pictures->WaterPicture.setPixel(x, y, 0xFF000000u | WaterColour[1]);
    }
    cat->WaterFrames = 2;
    // Mist frames colour only their top-left 4 x 4 pixels; the rest is black.
    pictures->MistPicture = Picture(48, 24, 0);
    for (int f = 0; f < 2; ++f) {
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          pictures->MistPicture.setPixel(24 * f + x, y, 0xFF000000u | MistColour[f]);
        }
      }
    }
    cat->MistFrames = 2;

    const char* weapons[] = {"Пуля", "Ракета", "Искра", "Огненный шар", "Стрела",
                             "Копьё", "Граната", "Дротик", "Камень", "Игла"};
    // Items 3..8 are the counters the rules keep (amulets, suicides, deaths, kills, wins).
    const char* items[] = {"Череп", "Кубок", "Свиток", "Амулет монстра", "Самоубийства",
                           "Гибель от игроков", "Прочие смерти", "Убийства", "Победы",
                           "Зоркость", "Дальнозоркость"};
    cat->ObjectTypes.resize(31);
    for (int t = 0; t <= 30; ++t) {
      for (int s = 0; s < 10; ++s) {
        std::string name = "t" + std::to_string(t) + "s" + std::to_string(s);
        if (t == GroupShot) name = weapons[s];
        if (t == GroupWand) name = s == 0 ? "Посох огня" : "Жезл";
        if (t == GroupKey) name = s == 0 ? "Красный ключ" : "Синий ключ";
        cat->ObjectTypes[t].push_back(
            Type(Framed(SpriteColour(t, s), t == GroupReadyMarker ? 8 : 4), -1, -1, {0, 0, 0, 0},
                 name));
      }
    }
    cat->ObjectTypes[GroupItem].clear();
    for (int s = 0; s < 11; ++s) {
      cat->ObjectTypes[GroupItem].push_back(
          Type(Framed(SpriteColour(GroupItem, s)), -1, -1, {0, 0, 0, 0}, items[s]));
    }
    cat->ObjectTypes[GroupDecoration][BigKind] =
        Type(Picture(32, 32, SpriteColour(GroupDecoration, BigKind)), -1, -1, {0, 0, 0, 0}, "Big");
    cat->ObjectTypes[GroupDecoration][SmallKind] =
        Type(Picture(16, 16, SpriteColour(GroupDecoration, SmallKind)), -1, -1, {0, 0, 0, 0},
             "Small");
    QImage half = Picture(24, 24, 0);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 24; ++x) {
        half.setPixel(x, y, 0xFF000000u | SpriteColour(GroupMonster, HalfKind));
      }
    }
    cat->ObjectTypes[GroupMonster][HalfKind] = Type(half, -1, -1, {0, 1, 2, 3}, "Half");
    cat->ObjectTypes[GroupCave][AnimatedKind] =
        Type(Strip({FrameColour(0), FrameColour(1), FrameColour(2)}), 2, 7, {0, 0, 0, 0},
             "Animated");
    // Switches show frame 1 while thrown.
    const QImage two = Strip({FrameColour(0), FrameColour(1)});
    cat->ObjectTypes[GroupSwitch][0] = Type(two, -1, -1, {0, 0, 0, 0}, "Switch");
    for (const auto& group : cat->ObjectTypes) {
      auto& sheets = pictures->sheets.emplace_back();
      for (const TMazeType& type : group) sheets.push_back(MakeSheet(type, TypePictures().at(type.picture)));
    }
    cat->pictures = std::move(pictures);
    return std::shared_ptr<const Catalogue>(std::move(cat));
  }();
  return shared;
}

// One map of one level; every cell seen grey floor. The first player added is
// this machine's.
struct RenderWorld {
  RenderWorld() : g(TestCatalogue(), host), view((EnsureGuiApplication(), TestCatalogue())) {
    g.Maps.resize(1);
    g.Maps[0].levels.resize(2);
    for (TMazeLevel& level : g.Maps[0].levels) level.cells.fill(LoadedFloor | CellSeen);
    g.CurrentMapIndex = 0;
    g.LevelIndex = 0;
    g.GameRunning = true;
    for (int n = 0; n < MaxSlots; ++n) options.slotColours[n] = qRgb(255, 16 * n, 0);
  }

  TPlayer& AddPlayer(const char* utf8Name) {
    auto p = std::make_unique<TPlayer>();
    p->index = static_cast<int32_t>(g.Players.size());
    p->name = Cp1251FromUtf8(utf8Name);
    g.Players.push_back(std::move(p));
    if (g.LocalPlayer == nullptr) g.LocalPlayer = g.Players.front().get();
    return *g.Players.back();
  }

  // An object appended to the end of a level's chain.
  TMazeObject& Place(int t, int s, int x, int y, int level = 0) {
    return test::PlaceObject(g, t, s, x, y, level);
  }

  TMazeObject& Figure(TPlayer& p, int x, int y, int level = 0) {
    TMazeObject& f = Place(GroupFigure, p.pic, x, y, level);
    f.player = &p;
    f.up = 1;
    p.obj = f.self;
    return f;
  }

  uint32_t& Cell(int x, int y) { return CellAt(g.Maps[0].levels[0], x, y); }

  bool Paint() { return PaintLevelView(g, view, options, labels); }

  // The colour (RGB) of a pixel of the picture, and of pixel (u, v) of cell (x, y).
  QRgb Pixel(int px, int py) const { return view.OffscreenBitmap.pixel(px, py) & 0xFFFFFFu; }
  QRgb CellPixel(int x, int y, int u = 12, int v = 12) const {
    return Pixel((x - 1) * CellSize + u, (y - 1) * CellSize + v);
  }

  HeadlessHost host;
  Game g;
  LevelView view;
  ViewOptions options;
  ViewLabels labels;
};

}  // namespace quorvex::render_test
