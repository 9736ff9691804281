// The object catalogue `pic/objects.txt`: what the rules know of every object
// type (name, tile size, frames, animation pauses, turned rows) and of the
// four background pictures of a level (their frame counts). The sizes come
// from the pictures' headers, so a program that draws nothing (a dedicated
// server, a bot, the simulator) reads no pixels and needs no image library;
// the pixels are core/render/catalogue_pictures.h. Loaded once at start-up;
// read-only after that, so several game instances of one process may share
// one catalogue.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/world/picture_size.h"

namespace quorvex {

// One catalogue entry: an object type of group t, kind s.
struct TMazeType {
  // The picture holds frames squares of size x size side by side.
  int32_t frames = 0;
  int32_t pause_min = -1;  // -1 = not animated
  int32_t pause_max = 0;
  std::string picture;     // file name under pic/ (Windows-1251)
  std::array<uint8_t, 4> dir_rows{};  // sheet row drawn for directions 0..3
  std::string name;        // display name (Windows-1251)
  int32_t size = 0;        // tile size in pixels = picture height
};

// The pixels of the catalogue's pictures, for the programs that draw
// (core/render/catalogue_pictures.h).
struct CataloguePictures;

struct Catalogue {
  std::vector<std::vector<TMazeType>> ObjectTypes;  // [group t][kind s]
  int32_t MistFrames = 0;   // 24 x 24 frames of mist0.bmp
  int32_t WaterFrames = 0;  // 24 x 24 frames of water0.bmp
  // The sheets and background pictures; null in a catalogue loaded by
  // LoadCatalogue (nothing is drawn with it).
  std::shared_ptr<const CataloguePictures> pictures;
};

// The background pictures of a level, in the order they are loaded.
inline constexpr const char* BackgroundPictureFiles[4] = {"wall0.bmp", "fog0.bmp", "mist0.bmp", "water0.bmp"};

// Reads the background pictures' sizes, then the catalogue, from gameDir +
// "/pic/" (pixels are not read: pictures stays null). gameDir is a path in the
// file system's encoding (UTF-8). Throws GameError.
Catalogue LoadCatalogue(const std::string& gameDir);

// The folder of the catalogue and its pictures: "pic" under the game folder,
// whatever the case of its name.
QString CataloguePicFolder(const std::string& gameDir);

// A picture the catalogue names (Windows-1251), found inside the pic folder
// only, as written or else without regard to case ("Hero.BMP", "sub\hero.bmp").
struct CataloguePicture {
  QString path;
  PictureSize size;
};
// Throws GameError "Не удалось загрузить рисунок: PATH" when it is missing or
// is no picture the game reads.
CataloguePicture FindCataloguePicture(const QString& picFolder, const std::string& cp1251Name);

// Throws the error of a picture that cannot be loaded (its path, or where it
// was looked for).
[[noreturn]] void FailToLoadPicture(const QString& path);

// The type of group t, kind s, or nullptr when the catalogue has none.
const TMazeType* FindType(const Catalogue& catalogue, int64_t t, int64_t s);

// The display name of group t, kind s; empty for a missing type.
std::string TypeName(const Catalogue& catalogue, int64_t t, int64_t s);

// Number of kinds of group t (0 for a missing group).
int32_t KindCount(const Catalogue& catalogue, int64_t t);

}  // namespace quorvex
