#pragma once

// Numbers as the game shows them: rounded to integers and written as text.

#include <cstdint>
#include <string>

namespace rules {

// Nearest integer, a half going to the even neighbour. Values beyond the
// 64-bit range give its nearest end; NaN gives 0.
std::int64_t RoundHalfEven(double value);

// " .3", " 1.1", " 20", " 0", "-12", "-.5": one leading space for zero and positive values, a minus
// sign for negative ones, no digit before the point below one, no trailing zeros, no point for
// whole values. Formatted to at most 15 significant digits first, so 3/10.0 reads " .3", never the
// binary error. Never in exponent form; NaN reads "NaN" and the infinities " Infinity" and
// "-Infinity".
std::string SignedNumberText(double value);

// Decimal digits of a byte, no space: "3".
std::string ByteText(std::uint8_t value);

}  // namespace rules
