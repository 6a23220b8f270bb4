// The file of best scores: reading it, taking in what another copy saved,
// and replacing it whole under the folder's lock.

#include "scores/high_score_file.h"

#include <string_view>

#include "forms/observer.h"
#include "forms/program.h"
#include "platform/score_location.h"
#include "rules/whole_lines.h"

namespace scores {

namespace {

// The file is three short lines; what lies beyond its first bytes is never
// read, however large the file.
constexpr std::size_t kScoreFileStart = 4096;

// A missing file is no failure: there is nothing to lose by making one.
bool IsUnreadable(platform::FileFailure failure) {
  return failure != platform::FileFailure::None && failure != platform::FileFailure::NotFound;
}

struct StoredScores {
  platform::FileFailure failure = platform::FileFailure::None;
  rules::ScoreFileContent content;
  std::optional<platform::FileStamp> stamp;
};

// A field at the end of the bytes read may go on beyond them: only whole
// lines are read.
StoredScores ReadStoredScores(const std::filesystem::path& scoreFile) {
  platform::FileRead file = platform::ReadFileStart(scoreFile, kScoreFileStart);
  if (file.cutShort) {
    file.bytes.resize(rules::WholeLines(file.bytes, rules::kScoreLineEnds).size());
  }
  return {.failure = file.failure,
          .content = rules::ReadScoreFile(file.bytes),
          .stamp = platform::StampOf(scoreFile)};
}

// The player's data folder may not be there yet. Folders made for it are
// the player's alone, as the desktop's own data folders are. A folder that
// cannot be made names its cause: a parent that is there but refuses a new
// folder (as /proc does, with "not found") refused access.
platform::FileFailure MakeFolderOf(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = file.parent_path();
  if (folder.empty() || fs::is_directory(folder, error)) return platform::FileFailure::None;
  if (fs::exists(folder, error)) return platform::FileFailure::NotAFolder;
  if (fs::is_symlink(folder, error)) return platform::FileFailure::NotFound;  // leads nowhere
  if (const platform::FileFailure above = MakeFolderOf(folder);
      above != platform::FileFailure::None) {
    return above;
  }
  if (fs::create_directory(folder, error)) {
    fs::permissions(folder, fs::perms::owner_all, error);
    return platform::FileFailure::None;
  }
  if (error == std::errc::no_such_file_or_directory || error == std::errc::permission_denied ||
      error == std::errc::operation_not_permitted || error == std::errc::read_only_file_system) {
    return platform::FileFailure::AccessDenied;
  }
  return platform::FileFailure::WriteError;
}

// Without a home folder or an absolute XDG_DATA_HOME the player has no data
// folder, and nothing is written relative to wherever the game was started.
constexpr std::string_view kNoPlayerFolder = "ホームフォルダーが見つかりません。";

}  // namespace

const std::filesystem::path& HighScoreFile::path() {
  if (path_.empty()) path_ = platform::ScoreFileLocation(forms::ProgramDirectory());
  return path_;
}

// A file that is there but cannot be read is left alone: rewriting it would
// replace best scores nobody could see. Where the scores move to the
// player's own file and it is not there yet, the bests beside the program (a
// copy from read-only media) are where it starts.
LoadedScores HighScoreFile::load() {
  const StoredScores stored = ReadStoredScores(path());
  if (IsUnreadable(stored.failure)) return {.failure = stored.failure};
  table_ = stored.content.values;
  stamp_ = stored.stamp;
  LoadedScores loaded{.bests = table_, .complete = stored.content.complete};
  if (stored.failure == platform::FileFailure::NotFound) {
    loaded.bests = ReadStoredScores(forms::ProgramFile("SCORE.TXT")).content.values;
  }
  return loaded;
}

// A score is compared with the file's table: what changed there since this
// copy last looked is another copy's.
void HighScoreFile::refresh(rules::HiScoreTable& bests) {
  if (platform::StampOf(path()) == stamp_) return;
  const StoredScores stored = ReadStoredScores(path());
  if (stored.failure != platform::FileFailure::None) return;
  bests = rules::MergeScoreTables(bests, table_, stored.content.values);
  table_ = stored.content.values;
  stamp_ = stored.stamp;
}

// The file is read again under the lock and what another copy saved
// meanwhile is kept; without the lock nothing is replaced. A failed save
// keeps the table and the old file as they were; a file that cannot be read
// is not replaced.
std::optional<std::string> HighScoreFile::save(rules::HiScoreTable& bests,
                                               std::chrono::milliseconds wait) {
  if (path().empty()) return std::string(kNoPlayerFolder);
  if (path() != forms::ProgramFile("SCORE.TXT")) {
    if (const platform::FileFailure made = MakeFolderOf(path());
        made != platform::FileFailure::None) {
      return platform::FileFailureText(made);
    }
  }
  const platform::FolderLock lock(path().parent_path(), wait);
  if (lock.failure() != platform::FileFailure::None)
    return platform::FileFailureText(lock.failure());
  if (!lock.held()) return std::nullopt;
  return replace(bests);
}

// Under the folder's lock: what another copy saved is merged in, then the
// file is replaced. The failure's text, if any.
std::string HighScoreFile::replace(rules::HiScoreTable& bests) {
  const StoredScores stored = ReadStoredScores(path());
  if (IsUnreadable(stored.failure)) {
    return "読み込めないファイルは上書きしません。\r\n" + platform::FileFailureText(stored.failure);
  }
  if (stored.failure == platform::FileFailure::None) {
    bests = rules::MergeScoreTables(bests, table_, stored.content.values);
  }
  const std::string bytes = rules::WriteScoreFile(bests);
  const platform::FileFailure failure = platform::SaveFileAtomically(path(), bytes);
  if (failure != platform::FileFailure::None) return platform::FileFailureText(failure);
  forms::CurrentObserver().fileSaved(path(), bytes);
  table_ = bests;
  stamp_ = platform::StampOf(path());
  return {};
}

}  // namespace scores
