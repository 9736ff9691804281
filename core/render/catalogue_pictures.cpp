/*
 * Builds the drawable side of the catalogue: each type's picture is loaded, laid into row 0 of a
 * four-row sheet, and turned into the rows its facings need. The sheets are stored in the order of
 * ObjectTypes, so the same group and kind numbers find a type and its sheet. The finished set is
 * attached to the catalogue last, and lookups answer with a null image until then.
 */
#include "core/render/catalogue_pictures.h"

#include <QPainter>

#include <memory>

namespace quorvex {
namespace {

QImage LoadPicture(const QString& picFolder, const std::string& cp1251Name) {
  const CataloguePicture file = FindCataloguePicture(picFolder, cp1251Name);
  QImage image;
  image.load(file.path);
  if (image.isNull()) FailToLoadPicture(file.path);
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage MakeSheet(const TMazeType& type, const QImage& picture) {
  QImage sheet(picture.width(), 4 * type.size, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so rows that are never filled need this to be black.
  sheet.fill(0xFF000000u);
  {
    // The block ends the painter before RotateSquare reads and writes the sheet's pixels directly.
    QPainter painter(&sheet);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
  }
  for (int r = 1; r <= 3; ++r) {
    bool used = false;
    for (uint8_t row : type.dir_rows) used = used || row == r;
    if (!used) continue;
    for (int f = 0; f < type.frames; ++f) RotateSquare(sheet, f * type.size, 0, r, r * type.size, type.size);
  }
  return sheet;
}

Catalogue LoadCatalogueWithPictures(const std::string& gameDir) {
  Catalogue cat = LoadCatalogue(gameDir);
  auto pictures = std::make_shared<CataloguePictures>();
  const QString pic = CataloguePicFolder(gameDir);
  pictures->WallPicture = LoadPicture(pic, BackgroundPictureFiles[0]);
  pictures->FogPicture = LoadPicture(pic, BackgroundPictureFiles[1]);
  pictures->MistPicture = LoadPicture(pic, BackgroundPictureFiles[2]);
  pictures->WaterPicture = LoadPicture(pic, BackgroundPictureFiles[3]);
  for (const auto& group : cat.ObjectTypes) {
    auto& sheets = pictures->sheets.emplace_back();
    for (const TMazeType& type : group) sheets.push_back(MakeSheet(type, LoadPicture(pic, type.picture)));
  }
  cat.pictures = std::move(pictures);
  return cat;
}

const QImage& SheetOf(const Catalogue& catalogue, int64_t t, int64_t s) {
  static const QImage none;
  // Only upper bounds are tested below, so negative t or s must be turned away by FindType.
  if (catalogue.pictures == nullptr || FindType(catalogue, t, s) == nullptr) return none;
  const auto& sheets = catalogue.pictures->sheets;
  if (t >= static_cast<int64_t>(sheets.size()) || s >= static_cast<int64_t>(sheets[t].size())) return none;
  return sheets[t][s];
}

void RotateSquare(QImage& image, int x, int srcY, int r, int dstY, int size) {
  if (r < 0 || r > 3) return;
  // A square that does not fit is skipped whole, not clipped: at width 48 and size 24, a third
  // frame (x = 48) is left out.
  if (x < 0 || size <= 0 || x + size > image.width() || srcY < 0 || dstY < 0 ||
      srcY + size > image.height() || dstY + size > image.height()) {
    return;
  }
  // Read the whole square first: source and destination may overlap.
  std::vector<QRgb> square(static_cast<size_t>(size) * size);
  for (int v = 0; v < size; ++v) {
    for (int u = 0; u < size; ++u) square[v * size + u] = image.pixel(x + u, srcY + v);
  }
  for (int v = 0; v < size; ++v) {
    for (int u = 0; u < size; ++u) {
      // With size 24 and r = 1, the top left pixel (0, 0) lands at (23, 0) and the top right (23,
      // 0) at (23, 23).
      int du = u, dv = v;
      switch (r) {
        case 1: du = size - 1 - v; dv = u; break;
        case 2: du = size - 1 - u; dv = size - 1 - v; break;
        case 3: du = v; dv = size - 1 - u; break;
        default: break;
      }
      image.setPixel(x + du, dstY + dv, square[v * size + u]);
    }
  }
}

}  // namespace quorvex
