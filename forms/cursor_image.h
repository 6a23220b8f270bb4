#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <span>

namespace forms {

// A cursor picture as its file gives it, one image pixel to a logical pixel.
struct CursorImage {
  QImage image;  // ARGB32
  QPoint hotSpot;
};

// A Windows cursor file: its first picture, decoded by Qt's ICO/CUR reader,
// and the hot spot its directory entry declares. nullopt when either cannot
// be read or the picture is not the size the entry declares (the hot spot
// would not be known to lie inside it).
std::optional<CursorImage> DecodeCursorFile(std::span<const std::uint8_t> bytes);

}  // namespace forms
