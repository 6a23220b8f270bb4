/*
 * Checks the score file's format from both sides, and the merge of two copies' tables. Reading is
 * lenient about separators but strict about numbers, and reports the values together with whether
 * all three were found. Writing has a single exact layout, which must read back complete. The
 * merge compares each copy with the last known file contents to see who changed what.
 */
#include "rules/score_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rules::HiScoreTable;
using rules::ReadScoreFile;
using rules::WriteScoreFile;

TEST(ScoreFileTest, ReadsThreeFieldsOrStopsAtTheFirstThatFails) {
  struct Case {
    const char* name;
    std::string bytes;
    HiScoreTable values;
    bool complete;
  };
  // Blanks, line ends or one comma part the fields. Blanks may stand before a comma, but a line
  // end already closes the field, so a comma on the next line starts an empty one and fails.
  // Reading stops after the third field: "1 2 3 x,," is complete, while "3x" is not, because the
  // letter touches the digits. The NUL case gives its length, since a string built from a plain
  // literal would end at that byte, and splits the literal so that the 2 does not join the escape.
  const Case cases[] = {
      {"as written", " 0 \r\n 2768 \r\n-12 \r\n", {0, 2768, -12}, true},
      {"range ends", "-32768\r\n32767\r\n0\r\n", {-32768, 32767, 0}, true},
      {"empty", "", {0, 0, 0}, false},
      {"only blanks and line ends", " \r\n\t\n", {0, 0, 0}, false},
      {"only 12", "12", {12, 0, 0}, false},
      {"only 12, one line", "12\r\n", {12, 0, 0}, false},
      {"two values", "12\r\n5\r\n", {12, 5, 0}, false},
      {"second value 40000", "7\r\n40000\r\n9\r\n", {7, 0, 0}, false},
      {"just past the low end", "-32769\r\n1\r\n2\r\n", {0, 0, 0}, false},
      {"many digits", "1\r\n2\r\n99999999999999999999\r\n", {1, 2, 0}, false},
      {"leading zeros", "007\r\n-0\r\n00\r\n", {7, 0, 0}, true},
      {"one line with commas", "1,2,3", {1, 2, 3}, true},
      {"one line with blanks", "1 2\t3", {1, 2, 3}, true},
      {"blanks around commas", "12 , 5 , 7", {12, 5, 7}, true},
      {"comma then line end", "12,\r\n5,\r\n7", {12, 5, 7}, true},
      {"extra lines", "1\r\n2\r\n3\r\n4\r\nwhatever\r\n", {1, 2, 3}, true},
      {"text after the third field", "1 2 3 x,,", {1, 2, 3}, true},
      {"CR only", "1\r2\r3\r", {1, 2, 3}, true},
      {"LF only", "1\n2\n3\n", {1, 2, 3}, true},
      {"blank lines between", "\r\n\r\n1\r\n\r\n2\n\n3", {1, 2, 3}, true},
      {"letters", "1\r\nabc\r\n3\r\n", {1, 0, 0}, false},
      {"digits then letters", "1\r\n2\r\n3x\r\n", {1, 2, 0}, false},
      {"decimal fraction", "1\r\n1.5\r\n3\r\n", {1, 0, 0}, false},
      {"empty field between commas", "1,,3", {1, 0, 0}, false},
      {"comma on the next line", "1\r\n,2,3", {1, 0, 0}, false},
      {"two commas", "1 , , 2, 3", {1, 0, 0}, false},
      {"lone minus", "-\r\n2\r\n3\r\n", {0, 0, 0}, false},
      {"minus then blank", "- 2\r\n2\r\n3\r\n", {0, 0, 0}, false},
      {"plus sign", "+5\r\n2\r\n3\r\n", {0, 0, 0}, false},
      {"double minus", "--5\r\n2\r\n3\r\n", {0, 0, 0}, false},
      {"NUL byte",
       std::string("1\r\n\0"
                   "2\r\n3\r\n",
                   9),
       {1, 0, 0},
       false},
  };
  for (const Case& c : cases) {
    const rules::ScoreFileContent content = ReadScoreFile(c.bytes);
    EXPECT_EQ(content.values, c.values) << c.name;
    // The flag is checked apart from the values because zeros alone are ambiguous: an empty file
    // and a file of three zeros give the same table.
    EXPECT_EQ(content.complete, c.complete) << c.name;
  }
}

TEST(ScoreFileTest, WritesThreeLinesOfExactBytes) {
  // A number takes a blank or a minus in front and a blank behind, then CR and LF.
  EXPECT_EQ(WriteScoreFile({0, 0, 0}), " 0 \r\n 0 \r\n 0 \r\n");
  EXPECT_EQ(WriteScoreFile({0, 2768, -12}), " 0 \r\n 2768 \r\n-12 \r\n");
  EXPECT_EQ(WriteScoreFile({-32768, 32767, 1}), "-32768 \r\n 32767 \r\n 1 \r\n");
}

TEST(ScoreFileTest, ZeroIsFiveBytes) {
  const std::string zeroLine = WriteScoreFile({0, 0, 0}).substr(0, 5);
  // Spelled as byte values, so the blanks and line end cannot be mistaken for others.
  EXPECT_EQ(zeroLine, std::string("\x20\x30\x20\x0D\x0A"));
}

TEST(ScoreFileTest, WhatIsWrittenReadsBackComplete) {
  // The last table holds both ends of the 16-bit range, so the longest numbers make the round trip
  // too.
  const HiScoreTable tables[] = {{0, 0, 0}, {0, 2768, -12}, {-32768, 32767, -1}};
  for (const HiScoreTable& values : tables) {
    const rules::ScoreFileContent content = ReadScoreFile(WriteScoreFile(values));
    EXPECT_EQ(content.values, values);
    EXPECT_TRUE(content.complete);
  }
}

// Per best: ours is what this copy holds, known what the file held when this
// copy last read or wrote it, stored what it holds now.
TEST(ScoreFileTest, AMergeKeepsWhatEitherCopyChangedAndTheHigherWhereBothDid) {
  const HiScoreTable ours = {10, 5, 30}, known = {5, 5, 5}, stored = {5, 40, 20};
  // First best: only ours moved, from 5 to 10, so 10 stays. Second: only the stored one moved, so
  // 40 wins. Third: both moved, and 30 beats 20.
  EXPECT_EQ(rules::MergeScoreTables(ours, known, stored), (HiScoreTable{10, 40, 30}));
  EXPECT_EQ(rules::MergeScoreTables(ours, known, known), ours) << "nobody else saved";
  EXPECT_EQ(rules::MergeScoreTables(known, known, stored), stored) << "only the other copy saved";
  // Both copies went from 5 to 0, so the known 5 must not come back as the higher value.
  EXPECT_EQ(rules::MergeScoreTables({0, 0, 0}, known, {0, 0, 0}), (HiScoreTable{0, 0, 0}))
      << "both reset";
}

}  // namespace
