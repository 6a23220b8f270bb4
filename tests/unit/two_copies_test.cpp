// Two copies of the game in one folder, their games interleaved: neither
// loses the other's best, nor shows a record the file does not hold.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
Result Play(game::Form1& form, int vegetable, int tenths) {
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
  // What copies could not save, kept beside the file.
  std::vector<fs::path> keptBeside() const {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(a_.directory())) {
      if (entry.path().filename().string().starts_with("SCORE.TXT.unsaved-"))
        kept.push_back(entry.path());
    }
    return kept;
  }

  LoadedMainWindow a_;
  std::vector<std::string> cuesOfB_;
  game::Form1 b_{std::make_unique<CueRecorder>(cuesOfB_)};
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

// A third copy stopped in the middle of its save (suspended, swapped out, on
// a slow disk) holds the folder's lock; the test holds it in its stead. A
// record waits in memory and the game plays on; the file is never replaced
// meanwhile, not even after the wait, and once the stalled copy's file has
// landed and its lock is gone, the waiting save keeps both records.
TEST_F(TwoCopies, ARecordWaitsForACopyStalledInItsSaveAndLosesNothing) {
  const fs::path file = a_.directory() / "SCORE.TXT";
  // Locks belong to one opening of the folder: this one conflicts with the
  // game's own, though in the same process.
  const int stalled = open(a_.directory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(stalled, LOCK_EX), 0);
  b_.Form_Load();
  EXPECT_EQ(b_.HiScore, (HiScoreTable{0, 0, 0})) << "read without the lock";

  const Result best = Play(b_, 2, 10);
  EXPECT_TRUE(best.shownAsARecord);
  EXPECT_EQ(b_.GameState, game::Idle) << "played on to the end";
  EXPECT_EQ(onFile(), (HiScoreTable{0, 0, 0})) << "replaced without the lock";
  EXPECT_TRUE(b_.scoreSaveRetry().pending());
  b_.scoreSaveRetry().elapse();
  EXPECT_EQ(onFile(), (HiScoreTable{0, 0, 0})) << "replaced without the lock";
  EXPECT_TRUE(b_.scoreSaveRetry().pending()) << "given up";

  WriteFile(file.string() + ".new", " 100 \r\n 0 \r\n 0 \r\n");
  fs::rename(file.string() + ".new", file);
  close(stalled);
  b_.scoreSaveRetry().elapse();
  EXPECT_FALSE(b_.scoreSaveRetry().pending());
  EXPECT_EQ(onFile(), (HiScoreTable{100, 0, best.score}));
  EXPECT_EQ(b_.HiScore, (HiScoreTable{100, 0, best.score}));
  EXPECT_TRUE(a_.boxes.empty());
}

// A copy that ends while its record still waits gives the other copy a
// few seconds more; the record is saved once that copy lets go.
TEST_F(TwoCopies, ARecordStillWaitingAtTheEndIsSavedOnceTheOtherLetsGo) {
  std::vector<std::string> cues;
  auto ending = std::make_unique<game::Form1>(std::make_unique<CueRecorder>(cues));
  ending->Form_Load();
  const int stalled = open(a_.directory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(stalled, LOCK_EX), 0);
  const std::int16_t best = Play(*ending, 2, 10).score;
  ASSERT_TRUE(ending->scoreSaveRetry().pending());
  std::thread letGo([stalled] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(stalled);
  });
  ending.reset();
  letGo.join();
  EXPECT_EQ(onFile(), (HiScoreTable{0, 0, best}));
}

// Held past the end, the lock keeps the record out of the file: it is kept
// beside it, in the file's own form, and standard error says where. The
// next save of any copy, once the lock is free, takes it in.
TEST_F(TwoCopies, ARecordStillWaitingPastTheEndIsKeptBesideUntilAnotherCopySaves) {
  std::vector<std::string> cues;
  auto ending = std::make_unique<game::Form1>(std::make_unique<CueRecorder>(cues));
  ending->Form_Load();
  const int stalled = open(a_.directory().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(stalled, LOCK_EX), 0);
  const std::int16_t best = Play(*ending, 2, 10).score;
  testing::internal::CaptureStderr();
  ending.reset();
  const std::string said = testing::internal::GetCapturedStderr();
  close(stalled);

  EXPECT_EQ(onFile(), (HiScoreTable{0, 0, 0})) << "replaced without the lock";
  const std::vector<fs::path> kept = keptBeside();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFile(kept[0]), rules::WriteScoreFile({0, 0, best}));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(kept[0].filename().string()), std::string::npos) << said;

  const Result first = Play(*a_.form, 0, 10);
  ASSERT_TRUE(first.shownAsARecord);
  EXPECT_EQ(onFile(), (HiScoreTable{first.score, 0, best}));
  EXPECT_EQ(a_.form->HiScore, (HiScoreTable{first.score, 0, best}));
  EXPECT_TRUE(keptBeside().empty());
}

// A copy that starts takes in the best of each table kept beside the file,
// and saves it; a reset takes in none of them. Only the names of kept tables
// count: a save's temporary file beside them is left alone.
TEST_F(TwoCopies, AStartTakesInWhatWasKeptBesideAndAResetDropsIt) {
  const fs::path kept = a_.directory() / "SCORE.TXT.unsaved-0123456789abcdef";
  const fs::path temporary = a_.directory() / "SCORE.TXT.unsaved-fedcba9876543210.AbCdEf";
  WriteFile(kept, " 0 \r\n-5 \r\n 300 \r\n");
  WriteFile(temporary, " 999 \r\n 999 \r\n 999 \r\n");
  b_.Form_Load();
  EXPECT_EQ(b_.HiScore, (HiScoreTable{0, 0, 300}));
  EXPECT_EQ(onFile(), (HiScoreTable{0, 0, 300}));
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(temporary));

  WriteFile(kept, " 0 \r\n 0 \r\n 400 \r\n");
  a_.answerBoxes(forms::MsgBoxResult::Yes);
  a_.form->mnuHiscoreDelete_Click();
  EXPECT_EQ(onFile(), (HiScoreTable{0, 0, 0}));
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
