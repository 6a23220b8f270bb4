// Two copies of the game in one folder, their games interleaved: neither
// loses the other's best, nor shows a record the file does not hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rules/score_file.h"
#include "tests/unit/test_support.h"

namespace {

namespace fs = std::filesystem;
using rules::HiScoreTable;

struct Result {
  std::int16_t score;
  bool shownAsARecord;
};

// One cut after `tenths` of a second of cutting: the later, the lower the
// score. The game is played to its end.
Result Play(Form1& form, int vegetable, int tenths) {
  form.mnuObjectSelect_Click(vegetable);
  form.mnuGameStart_Click();
  for (int i = 0; i < 4 + tenths; ++i) form.Timer1.tick();
  form.Main_MouseDown(forms::LeftButton, 0, 36, 40);
  form.Main_MouseMove(0, 0, 201, 40);
  for (int i = 0; i < 3; ++i) form.Timer1.tick();
  const Result result{form.Score, form.Label1.Caption().find("Hiscore!!") != std::string::npos};
  for (int i = 0; i < 6; ++i) form.Timer1.tick();
  return result;
}

class TwoCopies : public ::testing::Test {
 protected:
  HiScoreTable onFile() const {
    return rules::ReadScoreFile(ReadFile(a_.directory() / "SCORE.TXT")).values;
  }

  LoadedMainWindow a_;
  std::vector<std::string> cuesOfB_;
  Form1 b_{std::make_unique<CueRecorder>(cuesOfB_)};
};

TEST_F(TwoCopies, KeepEachOthersBestsAndShowOnlyTrueRecords) {
  b_.Form_Load();
  const Result best = Play(*a_.form, 0, 10);
  ASSERT_TRUE(best.shownAsARecord);
  ASSERT_EQ(onFile(), (HiScoreTable{best.score, 0, 0}));

  const Result worse = Play(b_, 0, 30);
  ASSERT_LT(worse.score, best.score);
  ASSERT_GT(worse.score, 0);
  EXPECT_FALSE(worse.shownAsARecord) << "below the other copy's best";
  EXPECT_EQ(onFile(), (HiScoreTable{best.score, 0, 0}));

  const Result bestOfB = Play(b_, 2, 10);
  EXPECT_TRUE(bestOfB.shownAsARecord);
  EXPECT_EQ(onFile(), (HiScoreTable{best.score, 0, bestOfB.score}));

  EXPECT_FALSE(Play(*a_.form, 0, 20).shownAsARecord);
  EXPECT_EQ(a_.form->HiScore, (HiScoreTable{best.score, 0, bestOfB.score}))
      << "took the other's best in";
  EXPECT_EQ(onFile(), (HiScoreTable{best.score, 0, bestOfB.score}));
  EXPECT_TRUE(a_.boxes.empty());
}

TEST_F(TwoCopies, AResetInOneClearsTheBestsOfBoth) {
  b_.Form_Load();
  Play(b_, 0, 10);
  Play(b_, 2, 10);
  a_.answerBoxes(forms::MsgBoxResult::Yes);
  a_.form->mnuHiscoreDelete_Click();
  EXPECT_EQ(onFile(), (HiScoreTable{0, 0, 0}));

  const Result after = Play(b_, 0, 30);
  EXPECT_TRUE(after.shownAsARecord) << "the reset cleared the best it had";
  EXPECT_EQ(onFile(), (HiScoreTable{after.score, 0, 0}));
}

}  // namespace
