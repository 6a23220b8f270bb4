#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace forms {

struct CursorPicture {
  int width = 0, height = 0;        // pixels
  int hotX = 0, hotY = 0;           // hot spot, from the file's directory entry
  std::vector<std::uint32_t> argb;  // width*height pixels, row by row from the top, 0xAARRGGBB
};

// A Windows cursor file (.cur: ICONDIR type 2, first directory entry, BMP image with XOR and AND
// masks; 1, 4, 8, 24 and 32 bits per pixel). Anything missing, short, inconsistent or absurd (size
// 0 or above 256, hot spot outside the picture, offsets or sizes beyond the data, zero entries)
// gives nullopt.
//
// A pixel whose AND bit is set is transparent; Windows would invert the screen there when its XOR
// colour is not black, which a picture cannot show, so those pixels are transparent too. A 32-bit
// image with any alpha value above 0 brings its own transparency and the AND mask is not used.
std::optional<CursorPicture> ReadCursorFile(std::span<const std::uint8_t> bytes);

}  // namespace forms
