// The width and height of a picture file, read from its header without
// decoding its pixels: what the rules need of the catalogue's pictures (a
// type's tile size and frame count, the mist and water frame counts), so that
// a program that draws nothing needs no image library.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvex {

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The size a picture's header gives, for the kinds the game reads: BMP (the
// core, info and later headers; a top-down picture has a negative height in
// the file), PNG, GIF and JPEG. nullopt when `bytes` is none of them, its
// header is cut short, or the size is not positive. A BMP must also hold its
// pixels' offset inside the file.
std::optional<PictureSize> PictureSizeOf(std::string_view bytes);

// PictureSizeOf of the file at `path`; nullopt when it cannot be read.
std::optional<PictureSize> ReadPictureSize(const QString& path);

}  // namespace quorvex
