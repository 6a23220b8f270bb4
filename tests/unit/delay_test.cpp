/*
 * Checks that a delayed action runs once however often it was started, by hand and on the real
 * clock.
 */
#include "forms/delay.h"

#include <gtest/gtest.h>
#include <QTest>

#include <chrono>

#include "forms/timer.h"

namespace {

using namespace std::chrono_literals;

TEST(Delay, EachStartPutsTheActionBackAndItRunsOnce) {
  forms::Timer::useManualClock(true);
  int runs = 0;
  forms::Delay delay(5s, [&runs] { ++runs; });
  delay.elapse();
  EXPECT_EQ(runs, 0) << "not started";
  delay.start();
  delay.start();
  // The second call finds nothing pending, so the count stays at 1.
  delay.elapse();
  delay.elapse();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(delay.pending());
}

TEST(Delay, OnTheRealClockTheActionRunsByItself) {
  forms::Timer::useManualClock(false);
  int runs = 0;
  forms::Delay delay(1ms, [&runs] { ++runs; });
  delay.start();
  const bool ran = QTest::qWaitFor([&runs] { return runs == 1; }, 5000);
  // Put back before the check, so later tests find the manual clock.
  forms::Timer::useManualClock(true);
  EXPECT_TRUE(ran);
}

}  // namespace
