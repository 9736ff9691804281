// The pixels of the catalogue: every type's sprite sheet and the four
// background pictures of a level, for the programs that draw. The catalogue
// itself (core/world/catalogue.h) holds only what the rules need; a program
// that draws loads it with LoadCatalogueWithPictures, which fills
// Catalogue::pictures.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "core/world/catalogue.h"

namespace quorvex {

struct CataloguePictures {
  // sheets[t][s], for ObjectTypes[t][s]: frames squares of size x size side by
  // side in row 0; rows 1..3 hold the picture turned by 1..3 quarter turns
  // clockwise (only the rows that dir_rows uses; the others stay black).
  // Black is transparent.
  std::vector<std::vector<QImage>> sheets;
  QImage WallPicture;   // 24 x 24 at (0, 0), copied onto wall cells
  QImage FogPicture;    // 24 x 24 at (0, 0), copied over unseen cells
  QImage MistPicture;   // strip of 24 x 24 frames, black transparent
  QImage WaterPicture;  // strip of 24 x 24 frames
};

// LoadCatalogue, then the pixels of every picture it names. Throws GameError,
// with the same messages (a picture that cannot be decoded fails as one that
// cannot be found).
Catalogue LoadCatalogueWithPictures(const std::string& gameDir);

// The sheet of type (t, s) made from its picture (frames side by side in one
// row) as described at CataloguePictures::sheets.
QImage MakeSheet(const TMazeType& type, const QImage& picture);

// The sheet of group t, kind s; a null image when the catalogue has no such
// type or no pictures.
const QImage& SheetOf(const Catalogue& catalogue, int64_t t, int64_t s);

// Copies the size x size square at (x, srcY) of image to (x, dstY), turned by
// r quarter turns clockwise (r = 0 copies unchanged; any other r does nothing).
void RotateSquare(QImage& image, int x, int srcY, int r, int dstY, int size);

}  // namespace quorvex
