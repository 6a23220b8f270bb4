#pragma once

// The score of a finished game, from its cuts and its time.

#include <cstdint>
#include <span>

namespace rules {

// Points of one slice of width w against the ideal width: 30 − w from the
// ideal width up, minus the square of the shortfall below it. A result past
// the 32-bit range gives its nearest end.
std::int32_t SlicePoints(std::int32_t idealWidth, std::int32_t width);

// The score of a finished game: cutPositions is CutPos(0..CutCount) (entry 0 is the start line, 0),
// timeCount the tenths of a second, boardInnerWidth the board's inner width rounded.
// The terms are summed exactly, wide enough that no 16-bit cut positions
// overflow them; only the final score is clamped to -32768..32767.
std::int16_t GameScore(std::span<const std::int16_t> cutPositions, std::int16_t idealWidth,
                       std::uint8_t timeCount, std::int16_t boardInnerWidth);

}  // namespace rules
