#pragma once

// Random but legal play: the next thing a player could do with what the
// windows show now, as lines of a scenario script.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/game_state.h"

// What the player can see.
struct PlayView {
  game::GameStateValue state = game::Idle;
  bool helpOpen = false;
  bool aboutOpen = false;
  double goalX = 0;  // board x of the goal line
  int idealWidth = 0;
};

class RandomPlay {
 public:
  explicit RandomPlay(std::uint32_t seed) : random_(seed) {}

  // One step: usually one line, two for an answer and the question it answers.
  std::vector<std::string> next(const PlayView& view);

 private:
  // How the player cuts this game.
  enum class Style { Clean, Wild, Backward, Timeout, Crowd, Instant };

  std::vector<std::string> idleStep();
  std::vector<std::string> helpStep();
  std::vector<std::string> aboutStep();
  std::vector<std::string> waitingStep();
  std::vector<std::string> cuttingStep(const PlayView& view);
  std::vector<std::string> cleanCut(const PlayView& view);
  std::vector<std::string> wildCut(const PlayView& view);
  std::vector<std::string> backwardCut(const PlayView& view);
  std::vector<std::string> timeoutCut(const PlayView& view);
  std::vector<std::string> crowdCut(const PlayView& view);
  std::vector<std::string> start();

  std::vector<std::string> pressAt(double x, double y);
  std::vector<std::string> anywhere();
  std::vector<std::string> pastGoal(const PlayView& view);
  std::string functionKey();
  int pick(std::initializer_list<double> weights);
  int between(int low, int high);
  double between(double low, double high);
  bool chance(double probability);

  std::mt19937 random_;
  Style style_ = Style::Clean;
  double lastCutX_ = 0;
  int stepsLeft_ = 0;
  std::size_t cutsMade_ = 0;
};
