#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "rules/score_file.h"

namespace scores {

// What reading the score file gave.
struct LoadedScores {
  // Why a file that is there could not be read: the bests are then left
  // unset. None also when there was no file yet.
  platform::FileFailure failure = platform::FileFailure::None;
  rules::HiScoreTable bests{};
  // A file that is missing, short or damaged is to be written again whole.
  bool complete = false;
};

// The file of best scores one copy of the game keeps: where it lies, and the
// table and stamp it had when this copy last read or wrote it, to tell what
// another copy in the same folder has changed since. Saves rename a whole
// file into place under the folder's lock, so reading takes no lock.
class HighScoreFile {
 public:
  // Where this copy keeps the best scores, chosen when they are first read;
  // empty where the player has no data folder.
  const std::filesystem::path& path();

  LoadedScores load();
  // Takes into `bests` what another copy saved since this one last looked.
  void refresh(rules::HiScoreTable& bests);
  // Saves `bests`, first taking in what another copy saved meanwhile,
  // waiting up to `wait` for another copy to let go of the folder's lock.
  // The failure's text, empty when saved; nothing while the lock is held
  // elsewhere, when nothing was replaced.
  std::optional<std::string> save(rules::HiScoreTable& bests, std::chrono::milliseconds wait);

 private:
  std::string replace(rules::HiScoreTable& bests);

  std::filesystem::path path_;
  rules::HiScoreTable table_{};
  std::optional<platform::FileStamp> stamp_;
};

}  // namespace scores
