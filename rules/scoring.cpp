#include "rules/scoring.h"

#include <algorithm>
#include <limits>

namespace rules {

namespace {

constexpr std::int64_t kBestSlicePoints = 30;

template <typename Narrow>
Narrow Clamped(std::int64_t value) {
  return static_cast<Narrow>(std::clamp<std::int64_t>(value, std::numeric_limits<Narrow>::min(),
                                                      std::numeric_limits<Narrow>::max()));
}

}  // namespace

// A penalty beyond the 32-bit range is held at its end, far past anything a
// score can come back from; below that the square is exact.
std::int32_t SlicePoints(std::int32_t idealWidth, std::int32_t width) {
  // From this shortfall on, the squared penalty lies below the 32-bit range.
  constexpr std::int64_t kFirstShortfallPastInt32 = 46341;
  if (idealWidth > width) {
    const std::int64_t shortfall = std::int64_t{idealWidth} - width;
    if (shortfall >= kFirstShortfallPastInt32) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(-(shortfall * shortfall));
  }
  return Clamped<std::int32_t>(kBestSlicePoints - width);
}

std::int16_t GameScore(std::span<const std::int16_t> cutPositions, std::int16_t idealWidth,
                       std::uint8_t timeCount, std::int16_t boardInnerWidth) {
  std::int64_t score = 0;
  std::int64_t narrowest = boardInnerWidth;
  std::int64_t widest = 0;
  for (std::size_t i = 1; i < cutPositions.size(); ++i) {
    const std::int32_t width = std::int32_t{cutPositions[i]} - cutPositions[i - 1];
    narrowest = std::min<std::int64_t>(narrowest, width);
    widest = std::max<std::int64_t>(widest, width);
    score += SlicePoints(idealWidth, width);
  }
  const std::int64_t timeTerm = (100 - std::int64_t{timeCount}) * 2;
  score = (score + timeTerm) - (narrowest + widest);
  return Clamped<std::int16_t>(score);
}

}  // namespace rules
