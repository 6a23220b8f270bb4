#pragma once

// The game's data model: plain fields of the main window that live for the
// whole run and hold zero until the start-up sequence fills them.

#include <array>
#include <cstdint>

#include "forms/observer.h"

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
inline constexpr int kVegetableCount = 3;
// The shapes that draw the three vegetables, ShapeChr(0) to ShapeChr(11).
inline constexpr int kShapeCount = 12;

struct GameData {
  GameStateField GameState;
  std::uint8_t WaitCount = 0;  // ticks still to come in the countdown or a wait
  std::uint8_t TimeCount = 0;  // tenths of a second of cutting, 0 to 200
  std::int16_t Score = 0;
  std::int16_t CutCount = 0;  // 0 to kMaxCuts
  // Entry k: x of cut k minus the start line's x. Entry 0 stands for the
  // start line and stays 0.
  std::array<std::int16_t, kMaxCuts + 1> CutPos{};
  std::uint8_t ObjectNo = 0;  // the chosen vegetable, 0 to 2

  // The vegetable table, fixed at start-up.
  std::array<std::int16_t, kVegetableCount> GoalX{};
  std::array<std::int16_t, kVegetableCount> IdealWidth{};
  // First and last index of the shapes that draw each vegetable.
  std::array<std::array<std::uint8_t, 2>, kVegetableCount> ShapeRange{};
};

}  // namespace game
