#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace rules {

// What a cursor file says about its picture beside the picture itself: image
// readers decode the pixels but leave out the hot spot.
struct CursorHotSpot {
  int width = 0, height = 0;  // pixels, as the directory entry declares them
  int x = 0, y = 0;           // inside the picture
};

// The first directory entry of a Windows cursor file (.cur: ICONDIR type 2).
// A side byte of 0 means 256; the hot spot is bytes 10 to 13 of the file.
// Anything short or inconsistent (no entries, more entries than the file
// holds, an image outside the file or overlapping the directory, a hot spot
// outside the picture) gives nullopt.
std::optional<CursorHotSpot> ReadCursorHotSpot(std::span<const std::uint8_t> bytes);

}  // namespace rules
