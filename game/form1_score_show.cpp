// Scoring a finished game and showing the result.

#include <span>

#include "game/form1.h"
#include "rules/number_text.h"
#include "rules/scoring.h"

namespace game {

void Form1::ScoreShow() {
  // One entry more than the cuts, for the start line at entry 0. Cuts at 4 and 9 give {0, 4, 9},
  // two slices of 4 and 5; without cuts there is no slice.
  const std::span<const std::int16_t> cuts(CutPos.data(), static_cast<std::size_t>(CutCount) + 1);
  const auto innerWidth = static_cast<std::int16_t>(rules::RoundHalfEven(Main.ScaleWidth()));
  Score = rules::GameScore(cuts, IdealWidth[ObjectNo], TimeCount, innerWidth);

  std::string suffix;
  RefreshScore();
  // Strictly less: equalling the best is no record and saves nothing.
  if (HiScore[ObjectNo] < Score) {
    SoundPlay("GameEnd");
    HiScore[ObjectNo] = Score;
    suffix = " | Hiscore!!";
    SaveScore();
  } else {
    SoundPlay("gyu");
  }
  Label1.setCaption("Score=" + rules::SignedNumberText(Score) + suffix);
  Label1.announce();
}

}  // namespace game
