// The file of best scores: reading it, taking in what another copy saved,
// and replacing it whole under the folder's lock.

#include "scores/high_score_file.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/program.h"
#include "platform/score_location.h"
#include "rules/whole_lines.h"

namespace scores {

namespace {

namespace fs = std::filesystem;

// The file is a few short lines; what lies beyond its first bytes is never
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

  // A file emptied, cut short or overwritten meanwhile says nothing of the
  // bests: only a whole table is news.
  bool whole() const { return failure == platform::FileFailure::None && content.complete; }
};

// A field at the end of the bytes read may go on beyond them: only whole
// lines are read.
StoredScores ReadStoredScores(const fs::path& scoreFile) {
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
platform::FileFailure MakeFolderOf(const fs::path& file) {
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

constexpr std::string_view kKeptInfix = ".unsaved-";

// Random, so that no two copies, even one started later with the same
// process number, ever take each other's name.
std::string NewKeptName() {
  std::random_device random;
  const std::uint64_t id = (std::uint64_t{random()} << 32) | random();
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(id));
  return std::string(kKeptInfix) + digits;
}

struct KeptTable {
  fs::path file;
  rules::HiScoreTable bests;
};

// The tables copies could not save, lying beside the score file. A save's
// own temporary file there has one more dot in its name and is left alone,
// and so is anything that is not a whole table.
std::vector<KeptTable> ReadKeptBeside(const fs::path& scoreFile) {
  const std::string prefix = scoreFile.filename().string() + std::string(kKeptInfix);
  std::vector<KeptTable> kept;
  std::error_code error;
  for (fs::directory_iterator entry(scoreFile.parent_path(), error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(prefix) || name.find('.', prefix.size()) != std::string::npos) continue;
    const StoredScores stored = ReadStoredScores(entry->path());
    if (stored.whole()) kept.push_back({entry->path(), stored.content.values});
  }
  return kept;
}

SaveResult Failure(const rules::HiScoreTable& bests, std::string failure) {
  return {.outcome = SaveOutcome::Failed, .bests = bests, .failure = std::move(failure)};
}

}  // namespace

HighScoreFile::HighScoreFile() : keptName_(NewKeptName()) {}

fs::path HighScoreFile::path() {
  const std::lock_guard lock(mutex_);
  if (path_.empty()) path_ = platform::ScoreFileLocation(forms::ProgramDirectory());
  return path_;
}

// A file that is there but cannot be read is left alone: rewriting it would
// replace best scores nobody could see. Where the scores move to the
// player's own file and it is not there yet, the bests beside the program (a
// copy from read-only media) are where it starts. Records a copy could not
// save count from the start.
LoadedScores HighScoreFile::load() {
  const fs::path file = path();
  const StoredScores stored = ReadStoredScores(file);
  if (IsUnreadable(stored.failure)) return {.failure = stored.failure};
  {
    const std::lock_guard lock(mutex_);
    table_ = stored.content.values;
    stamp_ = stored.stamp;
  }
  LoadedScores loaded{.bests = stored.content.values, .complete = stored.content.complete};
  if (stored.failure == platform::FileFailure::NotFound) {
    loaded.bests = ReadStoredScores(forms::ProgramFile("SCORE.TXT")).content.values;
  }
  for (const KeptTable& kept : ReadKeptBeside(file)) {
    loaded.bests = rules::HigherOfEach(loaded.bests, kept.bests);
    loaded.complete = false;
  }
  return loaded;
}

// A score is compared with the file's table: what changed there since this
// copy last looked is another copy's.
void HighScoreFile::refresh(rules::HiScoreTable& bests) {
  const fs::path file = path();
  {
    const std::lock_guard lock(mutex_);
    if (platform::StampOf(file) == stamp_) return;
  }
  const StoredScores stored = ReadStoredScores(file);
  if (!stored.whole()) return;
  const std::lock_guard lock(mutex_);
  bests = rules::MergeScoreTables(bests, table_, stored.content.values);
  table_ = stored.content.values;
  stamp_ = stored.stamp;
}

// The file is read again under the lock and what another copy saved
// meanwhile is kept; without the lock nothing is replaced. A failed save
// leaves the old file as it was; a file that cannot be read is not replaced.
SaveResult HighScoreFile::save(const rules::HiScoreTable& bests, SaveKind kind,
                               std::chrono::milliseconds wait) {
  const fs::path file = path();
  if (file.empty()) return Failure(bests, std::string(kNoPlayerFolder));
  if (file != forms::ProgramFile("SCORE.TXT")) {
    if (const platform::FileFailure made = MakeFolderOf(file);
        made != platform::FileFailure::None) {
      return Failure(bests, platform::FileFailureText(made));
    }
  }
  const platform::FolderLock lock(file.parent_path(), wait);
  if (lock.failure() != platform::FileFailure::None)
    return Failure(bests, platform::FileFailureText(lock.failure()));
  SaveResult result{.outcome = SaveOutcome::FolderLocked, .bests = bests};
  if (lock.held()) result = replace(bests, kind);
  if (result.outcome != SaveOutcome::Saved) keepBeside(bests);
  return result;
}

// Under the folder's lock: what another copy saved, and what copies kept
// beside the file, is merged in; then the file is replaced, and what lay
// beside it is gone. A reset takes nothing in.
SaveResult HighScoreFile::replace(rules::HiScoreTable bests, SaveKind kind) {
  const fs::path file = path();
  const StoredScores stored = ReadStoredScores(file);
  if (IsUnreadable(stored.failure)) {
    return Failure(bests, "読み込めないファイルは上書きしません。\r\n" +
                              platform::FileFailureText(stored.failure));
  }
  const std::vector<KeptTable> kept = ReadKeptBeside(file);
  if (kind == SaveKind::Bests) {
    if (stored.whole()) {
      const std::lock_guard lock(mutex_);
      bests = rules::MergeScoreTables(bests, table_, stored.content.values);
    }
    for (const KeptTable& table : kept) bests = rules::HigherOfEach(bests, table.bests);
  }
  const std::string bytes = rules::WriteScoreFile(bests);
  if (const platform::FileFailure failure = platform::SaveFileAtomically(file, bytes);
      failure != platform::FileFailure::None) {
    return Failure(bests, platform::FileFailureText(failure));
  }
  std::error_code ignored;
  for (const KeptTable& table : kept) fs::remove(table.file, ignored);
  const std::lock_guard lock(mutex_);
  table_ = bests;
  stamp_ = platform::StampOf(file);
  kept_.reset();
  return {.outcome = SaveOutcome::Saved, .bests = bests, .written = bytes};
}

// Kept in the file's own form, written whole as the file itself is, and
// written again only when the table has changed since.
void HighScoreFile::keepBeside(const rules::HiScoreTable& bests) {
  {
    const std::lock_guard lock(mutex_);
    if (kept_ == bests) return;
  }
  if (platform::SaveFileAtomically(keptFile(path()), rules::WriteScoreFile(bests)) !=
      platform::FileFailure::None) {
    return;
  }
  const std::lock_guard lock(mutex_);
  kept_ = bests;
}

fs::path HighScoreFile::keptFile(const fs::path& scoreFile) const {
  return scoreFile.parent_path() / (scoreFile.filename().string() + keptName_);
}

fs::path HighScoreFile::keptBeside() {
  const fs::path file = path();
  const std::lock_guard lock(mutex_);
  return kept_ ? keptFile(file) : fs::path();
}

}  // namespace scores
