/*
 * Checks that loading a catalogue with its pictures gives the same object data as the plain rules
 * loader, plus sheets ready for drawing. Each test writes a small game directory, loads it and
 * reads pixels back through SheetOf. A sheet has one column per frame and four rows, one per
 * quarter turn, with the source picture in row 0. The last tests call the rotation routine
 * directly and feed the loader a damaged picture.
 */
#include <gtest/gtest.h>

#include "core/render/catalogue_pictures.h"
#include "core/world/errors.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

using test::TempGameDir;

QImage Pattern(int frames, int size) { return TempGameDir::Pattern(frames, size); }

struct PicturesFixture {
  TempGameDir dir;
  PicturesFixture() {
    dir.WriteBackgrounds();
    // Two frames of 24 pixels side by side; the sheet sizes expected below follow from this.
    dir.WritePicture("pic/a.bmp", Pattern(2, 24));
  }
  Catalogue Load(const std::string& text) {
    // The list is replaced on every call, so it must be written before the loader runs.
    dir.Write("pic/objects.txt", text);
    return LoadCatalogueWithPictures(dir.Path());
  }
};

TEST(CataloguePictures, SheetsAndBackgroundsAreLoadedBesideTheRulesCatalogue) {
  PicturesFixture f;
  const Catalogue cat = f.Load("# 0\r\n* a.bmp 5 40 0 1 2 3 A\r\n# 1\r\n* a.bmp 0 0 0 0 0 0 B\r\n");
  ASSERT_NE(cat.pictures, nullptr);
  const Catalogue rules = LoadCatalogue(f.dir.Path());
  ASSERT_EQ(cat.ObjectTypes.size(), rules.ObjectTypes.size());
  EXPECT_EQ(cat.ObjectTypes[0][0].frames, rules.ObjectTypes[0][0].frames);
  EXPECT_EQ(cat.ObjectTypes[0][0].size, rules.ObjectTypes[0][0].size);
  EXPECT_EQ(cat.MistFrames, rules.MistFrames);
  EXPECT_EQ(cat.WaterFrames, rules.WaterFrames);

  const QImage& sheet = SheetOf(cat, 0, 0);
  EXPECT_EQ(sheet.size(), QSize(48, 96));
  EXPECT_EQ(sheet.pixel(30, 5), Pattern(2, 24).pixel(30, 5));
  EXPECT_EQ(SheetOf(cat, 1, 0).size(), QSize(48, 96));
  // Indexes outside the catalogue, negative ones included, give a null image and not an error.
  EXPECT_TRUE(SheetOf(cat, 1, 1).isNull());
  EXPECT_TRUE(SheetOf(cat, 2, 0).isNull());
  EXPECT_TRUE(SheetOf(cat, -1, 0).isNull());
  EXPECT_TRUE(SheetOf(rules, 0, 0).isNull());  // no pictures, no sheet

  EXPECT_EQ(cat.pictures->WallPicture.size(), QSize(24, 24));
  EXPECT_EQ(cat.pictures->WallPicture.pixel(3, 3), 0xFF808080u);
  EXPECT_EQ(cat.pictures->FogPicture.pixel(3, 3), 0xFF202020u);
  EXPECT_EQ(cat.pictures->MistPicture.width(), 72);
  EXPECT_EQ(cat.pictures->WaterPicture.width(), 96);
}

TEST(CataloguePictures, RotatedRowsArePixelExact) {
  PicturesFixture f;
  const Catalogue cat = f.Load("# 0\r\n* a.bmp 0 0 0 1 2 3 A\r\n");
  const TMazeType& type = cat.ObjectTypes[0][0];
  const QImage& sheet = SheetOf(cat, 0, 0);
  const int n = type.size;
  for (int frame = 0; frame < type.frames; ++frame) {
    const int x0 = frame * n;
    for (int v = 0; v < n; ++v) {
      for (int u = 0; u < n; ++u) {
        const QRgb source = sheet.pixel(x0 + u, v);
        // A source pixel stays within its own frame's column and moves down r rows of n. With n =
        // 24, u = 5, v = 3 in frame 0, r=1 puts it at (20, 29), a clockwise quarter turn; r=2 at
        // (18, 68); r=3 at (3, 90).
        ASSERT_EQ(sheet.pixel(x0 + n - 1 - v, n + u), source) << "r=1 " << u << "," << v;
        ASSERT_EQ(sheet.pixel(x0 + n - 1 - u, 2 * n + n - 1 - v), source) << "r=2";
        ASSERT_EQ(sheet.pixel(x0 + v, 3 * n + n - 1 - u), source) << "r=3";
      }
    }
  }
}

TEST(CataloguePictures, OnlyUsedRotationsAreMade) {
  PicturesFixture f;
  const Catalogue cat = f.Load("# 0\r\n* a.bmp 0 0 0 0 0 0 Still\r\n* a.bmp 0 0 0 2 0 2 Half\r\n");
  auto rowIsBlack = [&cat](int s, int row) {
    const QImage& sheet = SheetOf(cat, 0, s);
    const int size = cat.ObjectTypes[0][s].size;
    for (int x = 0; x < sheet.width(); ++x) {
      for (int y = row * size; y < (row + 1) * size; ++y) {
        // The mask drops alpha, so black counts as empty whether it is opaque or transparent.
        if ((sheet.pixel(x, y) & 0xFFFFFFu) != 0) return false;
      }
    }
    return true;
  };
  EXPECT_FALSE(rowIsBlack(0, 0));
  EXPECT_TRUE(rowIsBlack(0, 1));
  EXPECT_TRUE(rowIsBlack(0, 2));
  EXPECT_TRUE(rowIsBlack(0, 3));
  EXPECT_TRUE(rowIsBlack(1, 1));
  // The second entry asks only for turn 2, so row 2 is filled while rows 1 and 3 stay black.
  EXPECT_FALSE(rowIsBlack(1, 2));
  EXPECT_TRUE(rowIsBlack(1, 3));
}

TEST(CataloguePictures, RotateSquareIgnoresOtherTurns) {
  QImage image = Pattern(1, 4).scaled(4, 8);
  // QImage shares its pixels until one copy is written to, so this keeps the old contents for
  // comparison. The refused turns must run before r = 0, which does change the image.
  const QImage before = image;
  RotateSquare(image, 0, 0, 4, 4, 4);
  RotateSquare(image, 0, 0, -1, 4, 4);
  EXPECT_EQ(image, before);
  RotateSquare(image, 0, 0, 0, 4, 4);
  EXPECT_EQ(image.pixel(1, 6), image.pixel(1, 2));  // r = 0 copies unchanged
}

// A picture whose header reads but whose pixels do not decode: the rules'
// catalogue takes its size, the drawing one refuses it by name.
TEST(CataloguePictures, UndecodablePictureIsRefusedByName) {
  PicturesFixture f;
  QByteArray bmp;
  {
    QFile file(QString::fromStdString(f.dir.PathOf("pic/a.bmp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bmp = file.readAll();
  }
  // Byte 28 is the low byte of the header's bit count. Width and height are stored earlier and
  // stay intact, so the size can still be read.
  bmp[28] = 77;  // 77 bits a pixel: no such BMP
  f.dir.Write("pic/bad.bmp", bmp.toStdString());
  const std::string text = "# 0\r\n* bad.bmp 0 0 0 0 0 0 A\r\n";
  f.dir.Write("pic/objects.txt", text);
  EXPECT_EQ(LoadCatalogue(f.dir.Path()).ObjectTypes.at(0).at(0).frames, 2);
  try {
    f.Load(text);
    FAIL() << "a picture that does not decode was drawn";
  } catch (const GameError& e) {
    // The message is held in CP1251 and must be converted before it can match the UTF-8 literal.
    EXPECT_EQ(Utf8FromCp1251(e.what()), "Не удалось загрузить рисунок: " + f.dir.PathOf("pic/bad.bmp"));
  }
}

}  // namespace
}  // namespace quorvex
