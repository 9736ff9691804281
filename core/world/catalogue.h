// The object catalogue `pic/objects.txt` with its sprite sheets, and the four
// background pictures of a level. Loaded once at start-up; read-only after
// that, so several game instances of one process may share one catalogue.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvex {

// One catalogue entry: an object type of group t, kind s.
struct TMazeType {
  // frames squares of size x size side by side in row 0; rows 1..3 hold the
  // picture turned by 1..3 quarter turns clockwise (only the rows that
  // dir_rows uses; the others stay black). Black is transparent.
  QImage sheet;
  int32_t frames = 0;
  int32_t pause_min = -1;  // -1 = not animated
  int32_t pause_max = 0;
  std::string picture;     // file name under pic/ (Windows-1251)
  std::array<uint8_t, 4> dir_rows{};  // sheet row drawn for directions 0..3
  std::string name;        // display name (Windows-1251)
  int32_t size = 0;        // tile size in pixels = picture height
};

struct Catalogue {
  std::vector<std::vector<TMazeType>> ObjectTypes;  // [group t][kind s]
  QImage WallPicture;   // 24 x 24 at (0, 0), copied onto wall cells
  QImage FogPicture;    // 24 x 24 at (0, 0), copied over unseen cells
  QImage MistPicture;   // strip of 24 x 24 frames, black transparent
  QImage WaterPicture;  // strip of 24 x 24 frames
  int32_t MistFrames = 0;
  int32_t WaterFrames = 0;
};

// Loads the background pictures, then the catalogue, from gameDir + "/pic/".
// gameDir is a path in the file system's encoding (UTF-8). Throws GameError.
Catalogue LoadCatalogue(const std::string& gameDir);

// Copies the size x size square at (x, srcY) of image to (x, dstY), turned by
// r quarter turns clockwise (r = 0 copies unchanged; any other r does nothing).
void RotateSquare(QImage& image, int x, int srcY, int r, int dstY, int size);

// The type of group t, kind s, or nullptr when the catalogue has none.
const TMazeType* FindType(const Catalogue& catalogue, int64_t t, int64_t s);

// The display name of group t, kind s; empty for a missing type.
std::string TypeName(const Catalogue& catalogue, int64_t t, int64_t s);

// Number of kinds of group t (0 for a missing group).
int32_t KindCount(const Catalogue& catalogue, int64_t t);

}  // namespace quorvex
