#include "rules/whole_lines.h"

#include <gtest/gtest.h>

#include <string_view>

#include "rules/help_text.h"
#include "rules/score_file.h"

namespace {

TEST(WholeLines, KeepsTheBytesThroughTheLastEndingOfTheFormat) {
  struct Case {
    std::string_view name;
    std::string_view lineEnds;
    std::string_view bytes;
    std::string_view kept;
  };
  const Case cases[] = {
      {"nothing read", rules::kScoreLineEnds, "", ""},
      {"no ending", rules::kScoreLineEnds, "123", ""},
      {"a field cut short", rules::kScoreLineEnds, "1\r\n2\r\n34", "1\r\n2\r\n"},
      {"cut between CR and LF", rules::kScoreLineEnds, "1\r\n2\r", "1\r\n2\r"},
      {"score lines ending in LF", rules::kScoreLineEnds, "1\n2\n3", "1\n2\n"},
      {"ending at the end", rules::kScoreLineEnds, "1\r\n", "1\r\n"},
      // The LF of a last CR LF is left out: the help's lines are the same without it.
      {"help lines cut short", rules::kHelpLineEnds, "a\r\nb\r\nc", "a\r\nb\r"},
      {"help cut between CR and LF", rules::kHelpLineEnds, "a\r\nb\r", "a\r\nb\r"},
      // A LF alone is an ordinary character of a help line, so it ends none.
      {"help line holding a LF", rules::kHelpLineEnds, "a\r\nb\nc", "a\r"},
      {"help without CR", rules::kHelpLineEnds, "a\nb\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules::WholeLines(c.bytes, c.lineEnds), c.kept) << c.name;
  }
}

}  // namespace
