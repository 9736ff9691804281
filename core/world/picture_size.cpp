#include "core/world/picture_size.h"

#include <QFile>

namespace quorvex {
namespace {

uint32_t Le16(std::string_view b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

uint32_t Be16(std::string_view b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8 | static_cast<uint8_t>(b[at + 1]);
}

uint32_t Be32(std::string_view b, size_t at) { return Be16(b, at) << 16 | Be16(b, at + 2); }

std::optional<PictureSize> Positive(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  return PictureSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// "BM", the file header (14 bytes), then a header whose first word is its size:
// 12 (core: 16-bit width and height) or 16 and more (32-bit, signed height).
std::optional<PictureSize> BmpSize(std::string_view b) {
  if (b.size() < 26) return std::nullopt;
  const uint32_t dataOffset = Le32(b, 10);
  const uint32_t headerSize = Le32(b, 14);
  if (dataOffset > b.size() || 14u + headerSize > b.size()) return std::nullopt;
  if (headerSize == 12) return Positive(Le16(b, 18), Le16(b, 20));
  if (headerSize < 16) return std::nullopt;
  const int64_t width = static_cast<int32_t>(Le32(b, 18));
  const int64_t height = static_cast<int32_t>(Le32(b, 22));
  return Positive(width, height < 0 ? -height : height);
}

// The signature, then the IHDR chunk first: length, "IHDR", width, height (big-endian).
std::optional<PictureSize> PngSize(std::string_view b) {
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Positive(Be32(b, 16), Be32(b, 20));
}

// "GIF87a" or "GIF89a", then the screen's width and height.
std::optional<PictureSize> GifSize(std::string_view b) {
  if (b.size() < 10) return std::nullopt;
  return Positive(Le16(b, 6), Le16(b, 8));
}

// The segments after the start marker up to the first frame header (SOF0..SOF15
// but DHT, JPG and DAC), which holds the height, then the width.
std::optional<PictureSize> JpegSize(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      at += 1;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;  // markers without a length
      continue;
    }
    const uint32_t length = Be16(b, at + 2);
    if (length < 2) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      return Positive(Be16(b, at + 7), Be16(b, at + 5));
    }
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PictureSize> PictureSizeOf(std::string_view b) {
  if (b.size() >= 2 && b.substr(0, 2) == "BM") return BmpSize(b);
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return PngSize(b);
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return GifSize(b);
  if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return JpegSize(b);
  return std::nullopt;
}

std::optional<PictureSize> ReadPictureSize(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The whole file: a BMP's pixels must lie inside it, and a JPEG tells its
  // size after its metadata. The game's pictures are a few kilobytes each.
  const QByteArray bytes = file.readAll();
  return PictureSizeOf(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace quorvex
