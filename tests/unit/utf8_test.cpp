/*
 * Checks the length of the UTF-8 sequence at the start of a string, where 0 means empty input or
 * no valid sequence there, and then the validity of whole strings.
 */
#include "rules/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, SequenceLengthTakesOnlyShortestFormsOfScalarValues) {
  struct Case {
    std::string name;
    std::string bytes;
    std::size_t length;
  };
  // Only the first sequence counts: "a\x80" gives 1 although a stray continuation byte follows.
  const Case cases[] = {
      {"ASCII", "a\x80", 1},
      {"two bytes", "\xC3\xA9", 2},
      {"three bytes", "\xE3\x81\x82", 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4},
      {"the last scalar value", "\xF4\x8F\xBF\xBF", 4},
      {"empty", "", 0},
      {"a continuation byte alone", "\x80", 0},
      {"overlong two bytes", "\xC0\x80", 0},
      {"overlong three bytes", "\xE0\x80\x80", 0},
      {"overlong four bytes", "\xF0\x80\x80\x80", 0},
      {"a surrogate", "\xED\xA0\x80", 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"cut short", "\xE3\x81", 0},
      {"a lead byte where a continuation belongs", "\xE3\xE3\x81", 0},
      {"no lead byte at all", "\xFF", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::Utf8SequenceLength(c.bytes), c.length) << c.name;
  }
  EXPECT_TRUE(rules::IsValidUtf8("a\xC3\xA9\xE3\x81\x82"));
  // The fault is in the last sequence, E3 81 without its third byte.
  EXPECT_FALSE(rules::IsValidUtf8("a\xC3\xA9\xE3\x81"));
}

}  // namespace
