#pragma once

// Plays random games one after the other through the scenario runner's
// script and checks after each one that no best score was lost.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "rules/score_file.h"
#include "tests/soak/random_play.h"
#include "tools/scenario/script.h"
#include "tools/scenario/transcript.h"

namespace game {
class Form1;
}  // namespace game

struct SoakFigures {
  int games = 0, scored = 0, records = 0, timedOut = 0;
  int resetsYes = 0, resetsNo = 0, helpOpenings = 0, aboutOpenings = 0;
  long long lines = 0;
};

class SoakRun {
 public:
  // `form` is loaded and shown; the scores it loaded count as the best seen.
  SoakRun(game::Form1& form, std::uint32_t seed);
  ~SoakRun();
  SoakRun(const SoakRun&) = delete;
  SoakRun& operator=(const SoakRun&) = delete;

  // Plays up to the end of one game, with whatever the player does before
  // it. Returns what went wrong, or an empty text.
  std::string playGame();

  const SoakFigures& figures() const { return figures_; }
  // The last game as a script that replays it from the state it began in.
  const std::vector<std::string>& gameScript() const { return gameScript_; }

 private:
  std::string run(const std::string& line);
  std::string answered(const std::string& said);
  std::string noteResult(game::GameStateValue before);
  std::string checkWindows(const PlayView& before, const PlayView& after);
  std::string checkSaved() const;
  void beginGameScript();
  PlayView view() const;

  game::Form1& form_;
  std::ostringstream said_;
  Transcript transcript_{said_, Transcript::StepMarks::Off};
  Script script_;
  RandomPlay play_;
  rules::HiScoreTable best_{};  // per vegetable, the best score seen since its last reset
  SoakFigures figures_;
  std::vector<std::string> gameScript_;
};
