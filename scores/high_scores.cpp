// The best scores: loading and saving their file, and the show and reset
// commands.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "forms/message_box.h"
#include "forms/observer.h"
#include "forms/program.h"
#include "game/form1.h"
#include "platform/file_io.h"
#include "rules/hiscore_list.h"
#include "rules/score_location.h"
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

// At the end of the program nothing is left to freeze: the other copy is
// given this long to finish its save.
constexpr std::chrono::seconds kWaitAtTheEnd{5};

}  // namespace

}  // namespace scores

using scores::IsUnreadable;
using scores::kNoPlayerFolder;
using scores::kWaitAtTheEnd;
using scores::MakeFolderOf;
using scores::ReadStoredScores;
using scores::StoredScores;

const std::filesystem::path& Form1::scoreFile() {
  if (scoreFile_.empty()) scoreFile_ = rules::ScoreFileLocation(forms::ProgramDirectory());
  return scoreFile_;
}

// A file that is missing, short or damaged is replaced by a complete one
// holding what could be read, without a word. A file that is there but
// cannot be read is left alone: rewriting it would replace best scores
// nobody could see. A save renames a whole file into place, so reading
// takes no lock. Where the scores move to the player's own file and it is
// not there yet, the bests beside the program (a copy from read-only media)
// are where it starts.
void Form1::LoadScore() {
  const StoredScores stored = ReadStoredScores(scoreFile());
  if (IsUnreadable(stored.failure)) {
    forms::MsgBox(
        "ハイスコアを読み込めませんでした。\r\n" + platform::FileFailureText(stored.failure),
        forms::MsgBoxStyle::OkWarning);
    return;
  }
  HiScore = scoreFileTable_ = stored.content.values;
  scoreFileStamp_ = stored.stamp;
  if (stored.failure == platform::FileFailure::NotFound) {
    HiScore = ReadStoredScores(forms::ProgramFile("SCORE.TXT")).content.values;
  }
  if (!stored.content.complete) SaveScore();
}

// Another copy of the game in the same folder may have saved a best since
// this one last looked: a score is compared with the file's table.
void Form1::RefreshScore() {
  if (platform::StampOf(scoreFile()) == scoreFileStamp_) return;
  const StoredScores stored = ReadStoredScores(scoreFile());
  if (stored.failure != platform::FileFailure::None) return;
  HiScore = rules::MergeScoreTables(HiScore, scoreFileTable_, stored.content.values);
  scoreFileTable_ = stored.content.values;
  scoreFileStamp_ = stored.stamp;
}

void Form1::SaveScore() {
  if (const std::optional<std::string> failure = saveScore(std::chrono::milliseconds(0))) {
    reportSaveFailure(*failure);
  }
}

// A record still waiting for another copy's lock when the program ends: no
// window is left to say what became of it, standard error says it.
void Form1::savePendingScore() {
  if (!scoreSaveRetry_.pending()) return;
  const std::optional<std::string> failure = saveScore(kWaitAtTheEnd);
  if (failure && failure->empty()) return;
  std::string line = "tessavond: the best scores were not saved: ";
  line += failure ? *failure : "another copy of the game kept their folder locked";
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::erase(line, '\n');
  std::fputs((line + "\n").c_str(), stderr);
}

// The file is read again under the lock and what another copy saved
// meanwhile is kept; without the lock nothing is replaced, and the save is
// tried again shortly (nothing, then). A failed save keeps the table and the
// old file as they were; a file that cannot be read is not replaced. The
// failure's text, empty when saved.
std::optional<std::string> Form1::saveScore(std::chrono::milliseconds wait) {
  if (scoreFile().empty()) return std::string(kNoPlayerFolder);
  if (scoreFile() != forms::ProgramFile("SCORE.TXT")) {
    if (const platform::FileFailure made = MakeFolderOf(scoreFile());
        made != platform::FileFailure::None) {
      return platform::FileFailureText(made);
    }
  }
  const platform::FolderLock lock(scoreFile().parent_path(), wait);
  if (lock.failure() != platform::FileFailure::None)
    return platform::FileFailureText(lock.failure());
  if (!lock.held()) {
    scoreSaveRetry_.start();
    return std::nullopt;
  }
  return replaceScoreFile();
}

// Under the folder's lock: what another copy saved is merged in, then the
// file is replaced. The failure's text, if any.
std::string Form1::replaceScoreFile() {
  const StoredScores stored = ReadStoredScores(scoreFile());
  if (IsUnreadable(stored.failure)) {
    return "読み込めないファイルは上書きしません。\r\n" + platform::FileFailureText(stored.failure);
  }
  if (stored.failure == platform::FileFailure::None) {
    HiScore = rules::MergeScoreTables(HiScore, scoreFileTable_, stored.content.values);
  }
  const std::string bytes = rules::WriteScoreFile(HiScore);
  const platform::FileFailure failure = platform::SaveFileAtomically(scoreFile(), bytes);
  if (failure != platform::FileFailure::None) return platform::FileFailureText(failure);
  forms::CurrentObserver().fileSaved(scoreFile(), bytes);
  scoreFileTable_ = HiScore;
  scoreFileStamp_ = platform::StampOf(scoreFile());
  return {};
}

// Each cause is told once, not again at every record; the reset command
// clears it, so that the player's own command is always answered.
void Form1::reportSaveFailure(const std::string& failure) {
  if (failure == reportedSaveFailure_) return;
  reportedSaveFailure_ = failure;
  if (failure.empty()) return;
  forms::MsgBox("ハイスコアを保存できませんでした。\r\n" + failure, forms::MsgBoxStyle::OkWarning);
}

void Form1::mnuHiscoreShow_Click() {
  SoundPlay("pp");
  std::array<std::string, rules::kScoreCount> captions;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    captions[i] = mnuObjectSelect(static_cast<int>(i)).Caption();
  }
  forms::MsgBox(rules::HiScoreListText(captions, HiScore), forms::MsgBoxStyle::Ok);
  SoundPlay("kuru");
}

// Taken from the file first, so that the zeros replace every best there is,
// whichever copy saved it.
void Form1::mnuHiscoreDelete_Click() {
  const auto answer = forms::MsgBox("ハイスコアを初期化します。\r\nよろしいですか？",
                                    forms::MsgBoxStyle::YesNoQuestion);
  if (answer != forms::MsgBoxResult::Yes) return;
  RefreshScore();
  HiScore = {0, 0, 0};
  reportedSaveFailure_.clear();
  SaveScore();
}
