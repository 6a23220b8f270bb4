#include "rules/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace rules {

namespace {

// 2^63, the first double past the largest 64-bit integer.
constexpr double kPastInt64 = 9223372036854775808.0;

constexpr int kSignificantDigits = 15;

struct DecimalDigits {
  std::string digits;  // no trailing zeros, the first one not zero
  int exponent = 0;    // power of ten of the first digit
};

// The magnitude of a finite, non-zero value rounded to the significant
// digits shown. to_chars, unlike printf, ignores the locale's decimal point.
DecimalDigits SignificantDigits(double magnitude) {
  char buffer[32];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                    kSignificantDigits - 1);
  const std::string_view text(buffer, written.ptr);
  const std::size_t exponentMark = text.find('e');
  DecimalDigits result;
  const char* exponent = text.data() + exponentMark + 1;
  if (*exponent == '+') ++exponent;  // from_chars takes a minus sign only
  std::from_chars(exponent, written.ptr, result.exponent);
  result.digits = text.substr(0, 1);
  result.digits += text.substr(2, exponentMark - 2);
  result.digits.erase(result.digits.find_last_not_of('0') + 1);
  return result;
}

// Appends the digits written out in full, with a point only where a
// fraction remains.
void AppendPlainDecimal(std::string& text, const DecimalDigits& number) {
  if (number.exponent < 0) {
    text += '.';
    text.append(static_cast<std::size_t>(-number.exponent - 1), '0');
    text += number.digits;
    return;
  }
  const auto wholeDigits = static_cast<std::size_t>(number.exponent) + 1;
  if (number.digits.size() <= wholeDigits) {
    text += number.digits;
    text.append(wholeDigits - number.digits.size(), '0');
    return;
  }
  text.append(number.digits, 0, wholeDigits);
  text += '.';
  text.append(number.digits, wholeDigits);
}

}  // namespace

std::int64_t RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value >= kPastInt64) return std::numeric_limits<std::int64_t>::max();
  if (value < -kPastInt64) return std::numeric_limits<std::int64_t>::min();
  // The default rounding mode, which nothing in the program changes, rounds
  // half to even.
  return static_cast<std::int64_t>(std::nearbyint(value));
}

std::string SignedNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (value == 0) return " 0";
  std::string text(1, value < 0 ? '-' : ' ');
  if (std::isinf(value)) return text + "Infinity";
  AppendPlainDecimal(text, SignificantDigits(std::fabs(value)));
  return text;
}

std::string ByteText(std::uint8_t value) { return std::to_string(value); }

}  // namespace rules
