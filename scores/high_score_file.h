#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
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
  // False where the file is to be written again whole: it is missing, short
  // or damaged, or records that a copy could not save lie beside it.
  bool complete = false;
};

// What a save asks for: the bests as they stand, each kept against what
// another copy saved meanwhile, or zeros over every best there is.
enum class SaveKind { Bests, Reset };

enum class SaveOutcome {
  Saved,
  // Another copy holds the folder's lock (stalled in its own save): nothing
  // was replaced, and the save is to be tried again shortly.
  FolderLocked,
  Failed,
};

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Saved;
  // The bests as the file now holds them, with what other copies saved;
  // those asked for when nothing was saved.
  rules::HiScoreTable bests{};
  // The bytes written, when saved; the cause, when failed.
  std::string written{}, failure{};
};

// The file of best scores one copy of the game keeps: where it lies, and the
// table and stamp it had when this copy last read or wrote it, to tell what
// another copy in the same folder has changed since. Saves rename a whole
// file into place under the folder's lock, so reading takes no lock. A save
// may run on a thread of its own while the window reads (one save at a time).
//
// A table that could not be saved lies beside the file, in the file's own
// form, under a name of this copy's (SCORE.TXT.unsaved-…); the next save of
// any copy takes in the best of each and removes them.
class HighScoreFile {
 public:
  HighScoreFile();

  // Where this copy keeps the best scores, chosen when they are first read;
  // empty where the player has no data folder.
  std::filesystem::path path();

  LoadedScores load();
  // Takes into `bests` what another copy saved since this one last looked. A
  // file that is not a whole table (emptied, cut short, overwritten) is no
  // news: it never lowers a best.
  void refresh(rules::HiScoreTable& bests);
  // Saves `bests`, first taking in what another copy saved meanwhile,
  // waiting up to `wait` for another copy to let go of the folder's lock. A
  // failed save keeps the table beside the file.
  SaveResult save(const rules::HiScoreTable& bests, SaveKind kind, std::chrono::milliseconds wait);
  // Where this copy keeps a table it could not save; empty when it keeps none.
  std::filesystem::path keptBeside();

 private:
  SaveResult replace(rules::HiScoreTable bests, SaveKind kind);
  void keepBeside(const rules::HiScoreTable& bests);
  std::filesystem::path keptFile(const std::filesystem::path& scoreFile) const;

  std::mutex mutex_;  // over everything below
  std::filesystem::path path_;
  rules::HiScoreTable table_{};
  std::optional<platform::FileStamp> stamp_;
  const std::string keptName_;
  std::optional<rules::HiScoreTable> kept_;
};

}  // namespace scores
