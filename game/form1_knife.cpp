// The knife over the board: every press cuts, the first move past the goal
// line ends the cutting.

#include <algorithm>
#include <limits>

#include "game/form1.h"
#include "rules/number_text.h"

namespace game {

namespace {
std::int16_t ToPosition(double x) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int16_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(std::clamp(rules::RoundHalfEven(x), kLowest, kHighest));
}
}  // namespace

void Form1::Main_MouseMove(int /*Button*/, int /*Shift*/, double X, double /*Y*/) {
  if (GameState != Cutting) return;
  Main.setMouseIcon(knifeUp_);
  if (X > GoalX[ObjectNo]) {
    GameState = Finished;
    WaitCount = kScoringWaitTicks;
    Timer1.setInterval(kSecondInterval);
  }
}

void Form1::Main_MouseDown(int /*Button*/, int /*Shift*/, double X, double /*Y*/) {
  if (GameState != Cutting) return;
  // Only kMaxCuts marks exist: a press beyond them would have none to show.
  if (CutCount >= kMaxCuts) return;
  Main.setMouseIcon(knifeDown_);
  CutCount = static_cast<std::int16_t>(CutCount + 1);
  CutPos[static_cast<std::size_t>(CutCount)] = ToPosition(X - StartLine.X1());
  forms::Line& mark = Line1(CutCount - 1);
  mark.setX1(X);
  mark.setX2(X);
  mark.setVisible(true);
  SoundPlay("don");
}

}  // namespace game
