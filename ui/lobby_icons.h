// The pictures of the lobby's lists: a character's icon cut from its sprite
// sheet, and the side icons drawn in the side colours.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRgb>

#include <cstdint>

namespace quorvex {

inline constexpr int LobbyIconSize = 16;

// A Windows colour value 0x00BBGGRR as an opaque QRgb.
QRgb RgbOfWindowsColour(uint32_t colour);

// The top-left 16 x 16 pixels of a type's sheet (its first frame), black
// transparent. A sheet smaller than that leaves the missing pixels transparent.
QPixmap CharacterIcon(const QImage& sheet);

// Side 0..8: a shield in the side's colour (grey for side 0) with a dark rim.
// An empty pixmap outside 0..8.
QPixmap SideIcon(int side);

}  // namespace quorvex
