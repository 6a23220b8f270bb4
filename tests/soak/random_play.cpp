/*
 * Turns what the windows show into the next script lines by weighted random draws. An open help or
 * About window decides the step first, then the game state. start() draws a style and resets the
 * counters; the cutting steps use them up from call to call until pastGoal ends the cutting. All
 * draws come from the one generator random_, so within one build the same seed and the same views
 * give the same play, and an added or removed draw changes everything after it.
 */
#include "tests/soak/random_play.h"

#include <array>
#include <cstdio>

namespace {

constexpr double kStartLineX = 32;
// The board is 271 x 87 inside; a held button carries the pointer beyond it.
constexpr double kLeftmost = -40, kRightmost = 320, kTopmost = -40, kBottommost = 130;

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Point(const char* command, double x, double y) {
  return std::string(command) + " " + Number(x) + " " + Number(y);
}

// Cuts about 180 pixels back from the previous one: their slices lose more
// than a 16-bit score can hold.
constexpr std::array<double, 6> kBackAndForth = {190, 37, 212, 42, 205, 36};

}  // namespace

// The secondary windows come first because the main window is hidden while one is open, whatever
// state the game is in.
std::vector<std::string> RandomPlay::next(const PlayView& view) {
  if (view.helpOpen) return helpStep();
  if (view.aboutOpen) return aboutStep();
  switch (view.state) {
    case game::Idle: return idleStep();
    case game::Cutting: return cuttingStep(view);
    case game::Countdown:
    case game::Finished:
    case game::ShowingResult: break;
  }
  return waitingStep();
}

std::vector<std::string> RandomPlay::idleStep() {
  // The weights add up to 57, so an idle step starts a game with a chance of 20 in 57, about 35 %,
  // and asks for a reset in 1 of 57.
  switch (pick({15, 3, 2, 1, 2, 2, 2, 10, 20})) {
    case 0: return {"menu mnuObjectSelect(" + std::to_string(between(0, 2)) + ")"};
    case 1: return {"menu mnuHiscoreShow"};
    case 2: return {"key F5"};
    // The answer goes before the menu line, because the question is raised and answered while that
    // line runs.
    case 3: return {chance(0.5) ? "answer yes" : "answer no", "menu mnuHiscoreDelete"};
    case 4: return {"menu mnuHelpDocument"};
    case 5: return {"key F1"};
    case 6: return {"menu mnuHelpOther"};
    case 7: return anywhere();
    default: return start();
  }
}

std::vector<std::string> RandomPlay::start() {
  // The weights add up to 100 and stand in the order of the Style enumerators: index 4, with 10 %,
  // is Crowd. Reordering the enum changes the odds.
  style_ = static_cast<Style>(pick({40, 25, 8, 7, 10, 10}));
  lastCutX_ = kStartLineX;
  stepsLeft_ = style_ == Style::Crowd ? between(100, 130) : between(3, 60);
  cutsMade_ = 0;
  return {chance(0.5) ? "menu mnuGameStart" : "key F2"};
}

std::vector<std::string> RandomPlay::helpStep() {
  switch (pick({4, 3, 3})) {
    case 0: return {"close frmHelpDoc"};
    case 1:
      return {"resize frmHelpDoc " + std::to_string(between(40, 900)) + " " +
              std::to_string(between(40, 700))};
    default: return {functionKey()};
  }
}

std::vector<std::string> RandomPlay::aboutStep() {
  switch (pick({3, 2, 2, 3, 1, 1})) {
    case 0: return {"click Command1"};
    case 1: return {"key Enter"};
    case 2: return {"key Space"};
    case 3: return {"close frmAbout"};
    case 4: return {"key Escape"};
    default: return {functionKey()};
  }
}

std::vector<std::string> RandomPlay::waitingStep() {
  switch (pick({14, 3, 1})) {
    case 0: return {"tick"};
    case 1: return anywhere();
    default: return {functionKey()};
  }
}

std::vector<std::string> RandomPlay::cuttingStep(const PlayView& view) {
  switch (style_) {
    case Style::Clean: return cleanCut(view);
    case Style::Wild: return wildCut(view);
    case Style::Backward: return backwardCut(view);
    case Style::Timeout: return timeoutCut(view);
    case Style::Crowd: return crowdCut(view);
    case Style::Instant: break;
  }
  return pastGoal(view);
}

// Slices near the ideal width from the start line to the goal.
std::vector<std::string> RandomPlay::cleanCut(const PlayView& view) {
  // With an ideal width of 20 and the last cut at 32, the next one falls between 51 and 54.5.
  // Stopping here also keeps lastCutX_ at or below goalX, as the range of the move below requires.
  if (lastCutX_ + view.idealWidth > view.goalX) return pastGoal(view);
  switch (pick({6, 2, 2})) {
    case 0:
      lastCutX_ += view.idealWidth + between(-1, 2) + (chance(0.3) ? 0.5 : 0.0);
      return pressAt(lastCutX_, between(0.0, 86.0));
    case 1: return {Point("move", between(lastCutX_, view.goalX), between(0.0, 86.0))};
    default: return {"tick " + std::to_string(between(1, 2))};
  }
}

// Presses and moves anywhere short of the goal, then past it.
std::vector<std::string> RandomPlay::wildCut(const PlayView& view) {
  // The count is compared before it drops, so a stepsLeft_ of 3 gives three steps and the fourth
  // call crosses the goal.
  if (stepsLeft_-- <= 0) return pastGoal(view);
  switch (pick({4, 3, 2})) {
    case 0: return pressAt(between(kLeftmost, view.goalX), between(kTopmost, kBottommost));
    case 1: return {Point("move", between(kLeftmost, view.goalX), between(kTopmost, kBottommost))};
    default: return {"tick " + std::to_string(between(1, 4))};
  }
}

std::vector<std::string> RandomPlay::backwardCut(const PlayView& view) {
  if (cutsMade_ >= kBackAndForth.size()) return pastGoal(view);
  // The shift of up to 3 leaves even the lowest cut, 36, at 33 or more, to the right of the start
  // line at 32.
  return pressAt(kBackAndForth[cutsMade_++] + between(-3, 3), between(0.0, 86.0));
}

// Never passes the goal: the time runs out.
std::vector<std::string> RandomPlay::timeoutCut(const PlayView& view) {
  // One step in five is a press, a fifth of the rest (16 %) a move, and the other 64 % let time
  // pass.
  if (chance(0.2)) return pressAt(between(kStartLineX, view.goalX), between(0.0, 86.0));
  if (chance(0.2))
    return {Point("move", between(kLeftmost, view.goalX), between(kTopmost, kBottommost))};
  return {"tick " + std::to_string(between(1, 4))};
}

// More presses than the game has cut marks.
std::vector<std::string> RandomPlay::crowdCut(const PlayView& view) {
  if (stepsLeft_-- <= 0) return pastGoal(view);
  return pressAt(between(kStartLineX, view.goalX), between(0.0, 86.0));
}

std::vector<std::string> RandomPlay::pressAt(double x, double y) {
  // 90 % left, and 5 % each for right and middle.
  const char* button = chance(0.9) ? "left" : (chance(0.5) ? "right" : "middle");
  return {Point("press", x, y) + " " + button, Point("release", x, y)};
}

std::vector<std::string> RandomPlay::anywhere() {
  const double x = between(kLeftmost, kRightmost), y = between(kTopmost, kBottommost);
  if (chance(0.5)) return {Point("move", x, y)};
  return pressAt(x, y);
}

std::vector<std::string> RandomPlay::pastGoal(const PlayView& view) {
  // Should the game still be in Cutting at the next step, Instant leads back here instead of to
  // another cut.
  style_ = Style::Instant;
  // The least overshoot, 0.01, survives the two decimals that Number writes: a goal at 230 gives
  // at least 230.01.
  return {Point("move", view.goalX + between(0.01, 80.0), between(kTopmost, kBottommost))};
}

std::string RandomPlay::functionKey() {
  static constexpr std::array<const char*, 3> kEys = {"key F1", "key F2", "key F5"};
  return kEys[static_cast<std::size_t>(between(0, 2))];
}

// Returns an index with the chance of its weight over their sum: {4, 3, 3} gives 0 in 40 % of
// draws. The callers' case labels follow the order of the weights, with the last one left to
// default.
int RandomPlay::pick(std::initializer_list<double> weights) {
  std::discrete_distribution<int> distribution(weights);
  return distribution(random_);
}

// Both ends can come up. The argument types choose the overload, so between(0.0, 86.0) needs its
// decimal points to draw a fraction.
int RandomPlay::between(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_);
}

double RandomPlay::between(double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random_);
}

bool RandomPlay::chance(double probability) {
  return std::bernoulli_distribution(probability)(random_);
}
