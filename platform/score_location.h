#pragma once

// Where this copy of the game keeps the best scores.

#include <filesystem>

namespace platform {

// The choice of rules::ChooseScoreFile, from whether the player may write
// beside the program in `programDirectory`, from XDG_DATA_HOME, and from the
// player's home: HOME, or the account's own where HOME is unset or not an
// absolute path.
std::filesystem::path ScoreFileLocation(const std::filesystem::path& programDirectory);

// A system's install calls it once, before the scores are first read: its
// program's folders are never the player's, even for root.
void KeepScoresApartFromProgram();

}  // namespace platform
