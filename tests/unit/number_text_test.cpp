/*
 * Checks the number helpers in rules: rounding to 64-bit integers, text with a sign column, and
 * bare digits for a byte. Tables of cases cover ties, range ends and values that are not finite.
 */
#include "rules/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using rules::ByteText;
using rules::RoundHalfEven;
using rules::SignedNumberText;

TEST(NumberTextTest, RoundHalfEvenTakesTheNearestAndTheEvenNeighbourOnHalves) {
  struct Case {
    double value;
    std::int64_t rounded;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and values just off a half go
  // to the nearer side.
  const Case cases[] = {
      {0.0, 0},
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999999, 2},
      {2.5000001, 3},
      {270.6, 271},
      {271.0, 271},
      {-0.2, 0},
      {-7.7, -8},
      {4503599627370495.5, 4503599627370496},  // the last doubles that still hold halves
      {4503599627370494.5, 4503599627370494},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(NumberTextTest, RoundHalfEvenGivesTheRangeEndsForValuesBeyondIt) {
  constexpr auto kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(RoundHalfEven(1e19), kHighest);
  // This double is 2 to the 63rd, one above the highest 64-bit value, so it must be caught before
  // any conversion. Its negative is exactly the lowest value and fits.
  EXPECT_EQ(RoundHalfEven(9223372036854775808.0), kHighest);
  EXPECT_EQ(RoundHalfEven(-9223372036854775808.0), kLowest);
  EXPECT_EQ(RoundHalfEven(-1e300), kLowest);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), kHighest);
  EXPECT_EQ(RoundHalfEven(-std::numeric_limits<double>::infinity()), kLowest);
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

TEST(NumberTextTest, SignedNumberTextFollowsTheSignAndPointRules) {
  struct Case {
    double value;
    const char* text;
  };
  // A blank or a minus comes first, and the zero before the point is dropped. Fifteen significant
  // digits are kept: 0.1 + 0.2 is stored slightly above 0.3 yet gives " .3", and
  // 123456789012345678 ends in 346000. Negative zero reads as plain zero.
  const Case cases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {3 / 10.0, " .3"},
      {0.1 + 0.2, " .3"},
      {0.5, " .5"},
      {-0.5, "-.5"},
      {1.1, " 1.1"},
      {123 / 10.0, " 12.3"},
      {20.0, " 20"},
      {200 / 10.0, " 20"},
      {-12.0, "-12"},
      {2768.0, " 2768"},
      {-32768.0, "-32768"},
      {0.05, " .05"},
      {1e-5, " .00001"},
      {1e20, " 100000000000000000000"},
      {123456789012345678.0, " 123456789012346000"},
      {0.99999999999999994, " 1"},
      {-1.0000000000000002, "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(SignedNumberText(c.value), c.text) << c.value;
}

TEST(NumberTextTest, SignedNumberTextNamesValuesThatAreNoNumbers) {
  // NaN has no sign column, unlike positive infinity with its leading blank.
  EXPECT_EQ(SignedNumberText(std::nan("")), "NaN");
  EXPECT_EQ(SignedNumberText(std::numeric_limits<double>::infinity()), " Infinity");
  EXPECT_EQ(SignedNumberText(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(NumberTextTest, ByteTextIsTheBareDigits) {
  // No sign column here; 0 and 255 are the ends of a byte.
  EXPECT_EQ(ByteText(0), "0");
  EXPECT_EQ(ByteText(3), "3");
  EXPECT_EQ(ByteText(255), "255");
}

}  // namespace
