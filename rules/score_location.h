#pragma once

// Where the best scores are kept.

#include <filesystem>

namespace rules {

// SCORE.TXT beside the program when the player may write it there (the file
// is there and writable, or the folder is writable), as a player's own
// install has it. Otherwise, as in a system's install, the player's own data
// folder: $XDG_DATA_HOME/tessavond/SCORE.TXT, or ~/.local/share/tessavond/
// where XDG_DATA_HOME is unset or not an absolute path (HOME, or the
// account's home where HOME is unset). Nothing when no such folder is named
// by an absolute path: the working folder is never the player's.
std::filesystem::path ScoreFileLocation(const std::filesystem::path& programDirectory);

}  // namespace rules
