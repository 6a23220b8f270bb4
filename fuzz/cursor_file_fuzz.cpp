// Any bytes give either no hot spot or a picture of sane size with its hot
// spot inside it.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "rules/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto hotSpot = rules::ReadCursorHotSpot(std::span<const std::uint8_t>(data, size));
  if (!hotSpot) return 0;
  const bool saneSize = hotSpot->width >= 1 && hotSpot->width <= 256 && hotSpot->height >= 1 &&
                        hotSpot->height <= 256;
  const bool inside = hotSpot->x >= 0 && hotSpot->x < hotSpot->width && hotSpot->y >= 0 &&
                      hotSpot->y < hotSpot->height;
  if (!saneSize || !inside) std::abort();
  return 0;
}
