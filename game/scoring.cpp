#include "game/scoring.h"

#include <algorithm>
#include <limits>

namespace game {

namespace {

constexpr std::int64_t kBestSlicePoints = 30;

// Exact while the shortfall squares within 64 bits: for every slice between
// 16-bit cut positions, and for 32-bit shortfalls up to about 3 · 10^9.
std::int64_t WideSlicePoints(std::int64_t idealWidth, std::int64_t width) {
  if (idealWidth > width) {
    const std::int64_t shortfall = idealWidth - width;
    return -(shortfall * shortfall);
  }
  return kBestSlicePoints - width;
}

template <typename Narrow>
Narrow Clamped(std::int64_t value) {
  return static_cast<Narrow>(std::clamp<std::int64_t>(value, std::numeric_limits<Narrow>::min(),
                                                      std::numeric_limits<Narrow>::max()));
}

}  // namespace

std::int32_t SlicePoints(std::int32_t idealWidth, std::int32_t width) {
  // From this shortfall on, the squared penalty lies below the 32-bit range.
  constexpr std::int64_t kFirstShortfallPastInt32 = 46341;
  if (std::int64_t{idealWidth} - width >= kFirstShortfallPastInt32) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return Clamped<std::int32_t>(WideSlicePoints(idealWidth, width));
}

std::int16_t GameScore(std::span<const std::int16_t> cutPositions, std::int16_t idealWidth,
                       std::uint8_t timeCount, std::int16_t boardInnerWidth) {
  std::int64_t score = 0;
  std::int64_t narrowest = boardInnerWidth;
  std::int64_t widest = 0;
  for (std::size_t i = 1; i < cutPositions.size(); ++i) {
    const std::int64_t width = std::int64_t{cutPositions[i]} - cutPositions[i - 1];
    narrowest = std::min(narrowest, width);
    widest = std::max(widest, width);
    score += WideSlicePoints(idealWidth, width);
  }
  const std::int64_t timeTerm = (100 - std::int64_t{timeCount}) * 2;
  score = (score + timeTerm) - (narrowest + widest);
  return Clamped<std::int16_t>(score);
}

}  // namespace game
