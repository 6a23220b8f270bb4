#pragma once

// The game's data model: plain fields of the main window that live for the
// whole run and hold zero until the start-up sequence fills them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "forms/observer.h"
#include "game/vegetables.h"

namespace game {

enum GameStateValue : std::uint8_t {
  Idle = 0,
  Countdown = 1,
  Cutting = 2,
  Finished = 3,
  ShowingResult = 4,
};

// The state of the game. Every assignment is reported, so that a transcript
// of the game shows each step of its state machine.
class GameStateField {
 public:
  GameStateField& operator=(GameStateValue value) {
    value_ = value;
    forms::CurrentObserver().variableSet("GameState", value);
    return *this;
  }
  operator GameStateValue() const { return value_; }

 private:
  GameStateValue value_ = Idle;
};

inline constexpr int kMaxCuts = 100;

struct GameData {
  GameStateField GameState;
  std::uint8_t WaitCount = 0;  // ticks still to come in the countdown or a wait
  std::uint8_t TimeCount = 0;  // tenths of a second of cutting, 0 to kTimeLimitTenths
  std::int16_t Score = 0;
  std::int16_t CutCount = 0;  // 0 to kMaxCuts
  // Entry k: x of cut k minus the start line's x. Entry 0 stands for the
  // start line and stays 0.
  std::array<std::int16_t, kMaxCuts + 1> CutPos{};
  std::uint8_t ObjectNo = 0;  // the chosen vegetable, its number in kVegetables

  // The vegetable table, copied from kVegetables at start-up.
  std::array<std::int16_t, kVegetableCount> GoalX{};
  std::array<std::int16_t, kVegetableCount> IdealWidth{};
  // First and last index of the shapes that draw each vegetable.
  std::array<std::array<std::uint8_t, 2>, kVegetableCount> ShapeRange{};
};

static_assert(kVegetableCount - 1 <= std::numeric_limits<decltype(GameData::ObjectNo)>::max(),
              "ObjectNo, a byte, must hold every vegetable's number");

// The game's clock, Timer1, in milliseconds: a second a tick in the countdown
// and the waits, a tenth of a second while cutting.
inline constexpr int kSecondInterval = 1000;
inline constexpr int kTenthsPerSecond = 10;
inline constexpr int kTenthInterval = kSecondInterval / kTenthsPerSecond;

// How many ticks each phase lasts.
inline constexpr int kCountdownTicks = 4;  // "Are you ready?", then 3, 2 and 1, then "GO!!"
inline constexpr int kTimeLimitTenths = 20 * kTenthsPerSecond;
inline constexpr int kScoringWaitTicks = 3;  // from the goal crossing to the score
inline constexpr int kResultTicks = 6;       // the score or the time-limit message, then Init

static_assert(kTimeLimitTenths <= std::numeric_limits<decltype(GameData::TimeCount)>::max(),
              "TimeCount, a byte, must hold the time limit, or the clock wraps before it strikes");
static_assert(std::min({kCountdownTicks, kScoringWaitTicks, kResultTicks}) >= 1 &&
                  std::max({kCountdownTicks, kScoringWaitTicks, kResultTicks}) <=
                      std::numeric_limits<decltype(GameData::WaitCount)>::max(),
              "WaitCount, a byte, counts each wait down from 1 or more");

}  // namespace game
