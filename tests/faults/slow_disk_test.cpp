// A disk that takes seconds over each sync and rename, as a slow network
// folder does: the C library's fdatasync and rename are held up here, in
// this program, before they run. A record's save goes on behind the window:
// the result shows and the game's clock runs on at once, and the saves land
// in the order they were asked for.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "forms/timer.h"
#include "tests/unit/test_support.h"

namespace {

std::atomic<int> slownessMs{0};

void HoldUp() { std::this_thread::sleep_for(std::chrono::milliseconds(slownessMs.load())); }

template <typename Function>
Function* Real(const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fdatasync(int descriptor) {
  static auto* const real = Real<int(int)>("fdatasync");
  HoldUp();
  return real(descriptor);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto* const real = Real<int(const char*, const char*)>("rename");
  HoldUp();
  return real(from, to);
}

namespace {

namespace fs = std::filesystem;

const std::string kOldScores = " 5 \r\n 6 \r\n 7 \r\n";

class SlowDisk : public ::testing::Test {
 protected:
  ~SlowDisk() override {
    forms::Timer::useManualClock(true);
    slownessMs = 0;
  }
};

// The record's save takes three seconds and more. The result shows while
// it runs, and the clock counts the pause after it; a reset asked for
// meanwhile lands after the record, never before it.
TEST_F(SlowDisk, TheWindowAndTheClockRunOnWhileARecordIsSaved) {
  LoadedMainWindow main([](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", kOldScores); });
  game::Form1& form = *main.form;
  const fs::path file = main.directory() / "SCORE.TXT";
  form.mnuGameStart_Click();
  for (int i = 0; i < 4 + 10; ++i) form.Timer1.tick();
  form.Main_MouseDown(forms::LeftButton, 0, 36, 40);
  slownessMs = 1000;
  forms::Timer::useManualClock(false);
  form.Main_MouseMove(0, 0, 201, 40);

  ASSERT_TRUE(QTest::qWaitFor([&] { return form.GameState == game::ShowingResult; }, 10000));
  EXPECT_EQ(form.Label1.Caption(), "Score= 198 | Hiscore!!");
  EXPECT_EQ(ReadFile(file), kOldScores) << "the save is still on its way";
  const int waited = form.WaitCount;
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.WaitCount != waited; }, 5000));
  EXPECT_EQ(ReadFile(file), kOldScores) << "the clock ran on while the save went on";

  main.answerBoxes(forms::MsgBoxResult::Yes);
  form.mnuHiscoreDelete_Click();
  std::vector<std::string> seen{kOldScores};
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        if (const std::string now = ReadFile(file); now != seen.back()) seen.push_back(now);
        return seen.back() == " 0 \r\n 0 \r\n 0 \r\n";
      },
      20000));
  EXPECT_EQ(seen, (std::vector<std::string>{kOldScores, " 198 \r\n 6 \r\n 7 \r\n",
                                            " 0 \r\n 0 \r\n 0 \r\n"}));
  EXPECT_EQ(form.HiScore, (rules::HiScoreTable{0, 0, 0}));
  EXPECT_EQ(main.boxes.size(), 1u) << "only the reset's question";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
