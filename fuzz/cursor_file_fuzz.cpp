// Any bytes give either no picture or a picture of sane size whose pixels
// and hot spot lie inside it.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "rules/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture = forms::ReadCursorFile(std::span<const std::uint8_t>(data, size));
  if (!picture) return 0;
  const bool saneSize = picture->width >= 1 && picture->width <= 256 && picture->height >= 1 &&
                        picture->height <= 256;
  const bool allPixels =
      picture->argb.size() == std::size_t(picture->width) * std::size_t(picture->height);
  const bool hotSpotInside = picture->hotX >= 0 && picture->hotX < picture->width &&
                             picture->hotY >= 0 && picture->hotY < picture->height;
  if (!saneSize || !allPixels || !hotSpotInside) std::abort();
  return 0;
}
