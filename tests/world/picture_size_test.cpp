/*
 * Checks that a picture's size can be read from its header bytes, against sizes set in the test
 * and against what QImage decodes. Sample files are made in memory: Encoded lets Qt write one,
 * while HandBmp and HandGif join fields built by Le into headers chosen by hand. One test expects
 * the right size, one damages such bytes and expects no size, and the last walks the pictures in
 * the built game's directory, so that directory has to be filled first.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDirIterator>
#include <QImage>

#include <optional>
#include <string>

#include "core/world/picture_size.h"
#include "tests/support/fixtures.h"

namespace quorvex {
namespace {

// Gives an empty string when Qt cannot write the format; the size test fails on that before it
// reads any size.
std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) return {};
  return bytes.toStdString();
}

// Little-endian field: Le(24, 2) is the bytes 24, 0. From the ninth byte on it writes zeros, since
// shifting a 64-bit value by 64 or more is undefined.
std::string Le(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0));
  return out;
}

// A BMP with a header of headerSize bytes (12: the core header with 16-bit
// sizes) and 24-bit pixels, all black; the height may be negative (top-down).
std::string HandBmp(uint32_t headerSize, int32_t width, int32_t height) {
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // Rows are padded to a multiple of four bytes: a width of 5 would take 15 bytes of colour and a
  // stride of (15 + 3) & ~3 = 16.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t offset = 14 + headerSize;
  std::string info;
  if (headerSize == 12) {
    info = Le(12, 4) + Le(static_cast<uint32_t>(width), 2) + Le(rows, 2) + Le(1, 2) + Le(24, 2);
  } else {
    // These fields come to 40 bytes. A height of -24 goes in as its two's complement, 0xFFFFFFE8,
    // which marks rows stored from the top.
    info = Le(headerSize, 4) + Le(static_cast<uint32_t>(width), 4) + Le(static_cast<uint32_t>(height), 4) +
           Le(1, 2) + Le(24, 2) + Le(0, 4) + Le(stride * rows, 4) + Le(2835, 4) + Le(2835, 4) + Le(0, 4) +
           Le(0, 4);
    // Adds nothing at 40 bytes; a 124-byte header gets 84 zero bytes.
    info.resize(headerSize, '\0');
  }
  return "BM" + Le(offset + stride * rows, 4) + Le(0, 4) + Le(offset, 4) + info +
         std::string(stride * rows, '\0');
}

std::string HandGif(uint16_t width, uint16_t height) {
  // The last literal needs its length given, because it holds zero bytes, at which a plain C
  // string would end.
  return "GIF89a" + Le(width, 2) + Le(height, 2) + std::string("\x00\x00\x00", 3);
}

// The sizes of pictures of every kind the game may be given, as the header
// reader finds them and as the image decoder does.
TEST(PictureSize, HeadersOfEveryKindGiveTheDecodedSize) {
  QImage image(40, 17, QImage::Format_RGB32);
  image.fill(0xFF336699u);
  struct Case {
    const char* what;
    std::string bytes;
    int width, height;
  };
  const Case cases[] = {
      {"BMP as written by the game's tools", Encoded(image, "BMP"), 40, 17},
      {"PNG", Encoded(image, "PNG"), 40, 17},
      {"JPEG", Encoded(image, "JPG"), 40, 17},
      {"BMP, core header", HandBmp(12, 96, 24), 96, 24},
      {"BMP, top-down", HandBmp(40, 48, -24), 48, 24},
      {"BMP, version 5 header", HandBmp(124, 24, 32), 24, 32},
      {"GIF", HandGif(72, 24), 72, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    const std::optional<PictureSize> size = PictureSizeOf(c.bytes);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, c.width);
    EXPECT_EQ(size->height, c.height);
    const QImage decoded = QImage::fromData(QByteArray::fromStdString(c.bytes));
    // A header-only sample such as the GIF may not decode, so the decoder is compared just where
    // it gives an image.
    if (!decoded.isNull()) {
      EXPECT_EQ(decoded.size(), QSize(size->width, size->height));
    }
  }
}

TEST(PictureSize, DamagedOrForeignBytesHaveNoSize) {
  const std::string bmp = HandBmp(40, 24, 24);
  const std::string png = Encoded(QImage(8, 8, QImage::Format_RGB32), "PNG");
  std::string farOffset = bmp;
  // Bytes 10 and 11 are the low half of the pixel offset: 54 becomes 65535 in a file of 1782
  // bytes.
  farOffset[10] = static_cast<char>(0xFF);  // pixels said to start past the end
  farOffset[11] = static_cast<char>(0xFF);
  std::string hugeHeader = bmp;
  hugeHeader[14] = static_cast<char>(0xFF);  // a header longer than the file
  hugeHeader[15] = static_cast<char>(0xFF);
  std::string pngWithoutIhdr = png;
  // Byte 12 starts the first chunk's type, after 8 bytes of signature and 4 of length.
  pngWithoutIhdr[12] = 'X';
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text", "hello, this is no picture at all"},
      {"BMP cut inside its header", bmp.substr(0, 20)},
      {"BMP with its pixels past the end", farOffset},
      {"BMP with a header past the end", hugeHeader},
      {"BMP with a header too short to hold a size", "BM" + Le(30, 4) + Le(0, 4) + Le(26, 4) + Le(8, 4) + Le(0, 8)},
      {"BMP of width 0", HandBmp(40, 0, 24)},
      {"BMP of height 0", HandBmp(12, 24, 0)},
      {"PNG cut after its signature", png.substr(0, 10)},
      {"PNG whose first chunk is not IHDR", pngWithoutIhdr},
      {"GIF cut short", HandGif(5, 5).substr(0, 8)},
      {"GIF of width 0", HandGif(0, 5)},
      {"JPEG without a frame header", std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8)},
      {"JPEG with a segment length below 2", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PictureSizeOf(c.bytes).has_value()) << c.what;
  }
}

// Every shipped picture: the header gives what the decoder gives, so the
// catalogue's tile sizes and frame counts are those the game always had.
TEST(PictureSize, ShippedPicturesReadAsDecoded) {
  QDirIterator it(QString::fromStdString(test::BuiltGameDir() + "/pic"), {QStringLiteral("*.bmp")}, QDir::Files);
  int count = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const QImage decoded(path);
    ASSERT_FALSE(decoded.isNull()) << path.toStdString();
    const std::optional<PictureSize> size = ReadPictureSize(path);
    ASSERT_TRUE(size.has_value()) << path.toStdString();
    EXPECT_EQ(QSize(size->width, size->height), decoded.size()) << path.toStdString();
    ++count;
  }
  // Without a lower bound the loop would pass on an empty or missing directory.
  EXPECT_GE(count, 100);
  EXPECT_FALSE(ReadPictureSize(QString::fromStdString(test::BuiltGameDir() + "/pic/no such.bmp")).has_value());
}

}  // namespace
}  // namespace quorvex
