#pragma once

// Where the best scores are kept, chosen from what the system tells.

#include <filesystem>

namespace rules {

// What the system tells of the places the best scores may be kept.
struct ScorePlaces {
  std::filesystem::path programDirectory;
  // The player may write SCORE.TXT beside the program: the file is there and
  // writable, or the folder is writable.
  bool besideProgramWritable = false;
  // The program is a system's install, whose folders are the system's even
  // where root, running it, could write them.
  bool systemInstall = false;
  // XDG_DATA_HOME as the environment gives it, empty where it is unset.
  std::filesystem::path dataHome;
  // The player's home folder.
  std::filesystem::path home;
};

// SCORE.TXT beside the program when the player may write it there, as a
// player's own install has it; never in a system's install. Otherwise the
// player's own data folder: $XDG_DATA_HOME/tessavond/SCORE.TXT, or
// HOME/.local/share/tessavond/ where XDG_DATA_HOME is not an absolute path.
// Nothing when neither names a folder by an absolute path: the working
// folder is never the player's.
std::filesystem::path ChooseScoreFile(const ScorePlaces& places);

}  // namespace rules
