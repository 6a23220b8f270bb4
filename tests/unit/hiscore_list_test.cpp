/*
 * Compares the best-score list with its exact text, carriage returns included. Captions are
 * brought to a fixed width by padding in front and cutting from the left, which lines up the
 * scores.
 */
#include "rules/hiscore_list.h"

#include <gtest/gtest.h>

namespace {

using rules::HiScoreListText;

const std::array<std::string, 3> kCaptions = {"長葱", "大根", "ピーマン"};

TEST(HiScoreListTest, ListsEachVegetableRightAlignedWithItsSignedScore) {
  EXPECT_EQ(HiScoreListText(kCaptions, {0, 2768, -12}),
            "-- Hi score --\r\r\r"
            "\u3000\u3000長葱 >Hi Score... 0\r\r"
            "\u3000\u3000大根 >Hi Score... 2768\r\r"
            "ピーマン >Hi Score...-12\r\r");
}

TEST(HiScoreListTest, ACaptionGetsTwoSpacesInFrontAndKeepsItsLastFourCharacters) {
  // Lengths of eight, one and four characters: with two wide spaces in front they become ten,
  // three and six, and the last four characters are kept, or all three.
  const std::array<std::string, 3> captions = {"グリーンピーマン", "蕪", "leek"};
  EXPECT_EQ(HiScoreListText(captions, {-32768, 32767, 5}),
            "-- Hi score --\r\r\r"
            "ピーマン >Hi Score...-32768\r\r"
            "\u3000\u3000蕪 >Hi Score... 32767\r\r"
            "leek >Hi Score... 5\r\r");
}

}  // namespace
