#include "rules/scoring.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using rules::GameScore;
using rules::SlicePoints;

constexpr std::int16_t kOnion = 4;
constexpr std::int16_t kDaikon = 2;
constexpr std::int16_t kPepper = 7;
constexpr std::int16_t kBoardInnerWidth = 271;

// CutPos(0..CutCount) from the cuts a player made.
std::vector<std::int16_t> CutPositions(std::initializer_list<std::int16_t> cuts) {
  std::vector<std::int16_t> positions{0};
  positions.insert(positions.end(), cuts);
  return positions;
}

std::vector<std::int16_t> EvenDaikonCuts() {
  std::vector<std::int16_t> positions{0};
  for (std::int16_t x = 2; x <= 198; x += 2) positions.push_back(x);
  return positions;
}

TEST(ScoringTest, SlicePointsRewardTheIdealWidthAndPunishShortfallsSquared) {
  struct Case {
    std::int32_t ideal;
    std::int32_t width;
    std::int32_t points;
  };
  const Case cases[] = {
      {kPepper, 7, 23},    {kPepper, 12, 18},       {kPepper, 5, -4},        {kPepper, 0, -49},
      {kPepper, -3, -100}, {kOnion, 4, 26},         {kDaikon, 2, 28},        {kOnion, 3, -1},
      {kPepper, 31, -1},   {kDaikon, -179, -32761}, {kDaikon, -185, -34969},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlicePoints(c.ideal, c.width), c.points) << c.ideal << " / " << c.width;
  }
}

TEST(ScoringTest, SlicePointsPastTheThirtyTwoBitRangeGiveItsEnds) {
  constexpr auto kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(SlicePoints(46340, 0), -2147395600);
  EXPECT_EQ(SlicePoints(46341, 0), kLowest);
  EXPECT_EQ(SlicePoints(kHighest, kLowest), kLowest);
  EXPECT_EQ(SlicePoints(kLowest, kLowest), kHighest);
}

TEST(ScoringTest, GameScoreOfTheWorkedGames) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> positions;
    std::int16_t ideal;
    std::uint8_t timeCount;
    std::int16_t score;
  };
  const Case cases[] = {
      {"clean daikon", EvenDaikonCuts(), kDaikon, 100, 2768},
      {"clean daikon, faster", EvenDaikonCuts(), kDaikon, 85, 2798},
      {"long green onion", CutPositions({4, 8, 11, 16, 20}), kOnion, 50, 194},
      {"no cuts", CutPositions({}), kDaikon, 30, -131},
      {"backward cut", CutPositions({10, 4}), kDaikon, 40, 72},
      {"time limit, no cuts", CutPositions({}), kPepper, 200, -471},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameScore(c.positions, c.ideal, c.timeCount, kBoardInnerWidth), c.score) << c.name;
  }
}

TEST(ScoringTest, GameScoreClampsOnlyTheFinalScore) {
  constexpr auto kLowest = std::numeric_limits<std::int16_t>::min();
  constexpr auto kHighest = std::numeric_limits<std::int16_t>::max();
  // One slice alone leaves the 16-bit range: -160 - 34969 + 100 - 5.
  EXPECT_EQ(GameScore(CutPositions({190, 5}), kDaikon, 50, kBoardInnerWidth), kLowest);
  // The running sum leaves it: -59458 in all.
  EXPECT_EQ(GameScore(CutPositions({180, 10, 180, 10}), kDaikon, 100, kBoardInnerWidth), kLowest);
  // A running score past the range that comes back into it is kept: the
  // first slice earns 32798, the second loses 32738.
  EXPECT_EQ(GameScore(CutPositions({-32768, 0}), kLowest, 100, kBoardInnerWidth), 60);
  // Cut positions as far apart as 16 bits allow: the shortfall's square
  // passes even the 32-bit range.
  EXPECT_EQ(GameScore(CutPositions({32767, -32768}), kPepper, 0, kBoardInnerWidth), kLowest);
  // A negative ideal width pays for a far backward cut: 32798 + 200 + 32768.
  EXPECT_EQ(GameScore(CutPositions({-32768}), kLowest, 0, kBoardInnerWidth), kHighest);
}

TEST(ScoringTest, GameScoreWithoutEvenTheStartLineCountsNoSlices) {
  EXPECT_EQ(GameScore({}, kDaikon, 30, kBoardInnerWidth), -131);
}

}  // namespace
