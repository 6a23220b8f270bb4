// The best scores: loading and saving their file, and the show and reset
// commands.

#include <string_view>

#include "forms/file_io.h"
#include "forms/message_box.h"
#include "forms/program.h"
#include "game/form1.h"
#include "rules/hiscore_list.h"
#include "rules/score_location.h"
#include "rules/whole_lines.h"

namespace scores {

namespace {

// The file is three short lines; what lies beyond its first bytes is never
// read, however large the file.
constexpr std::size_t kScoreFileStart = 4096;

// A missing file is no failure: there is nothing to lose by making one.
bool IsUnreadable(forms::FileFailure failure) {
  return failure != forms::FileFailure::None && failure != forms::FileFailure::NotFound;
}

struct StoredScores {
  forms::FileFailure failure = forms::FileFailure::None;
  rules::ScoreFileContent content;
  std::optional<forms::FileStamp> stamp;
};

// A field at the end of the bytes read may go on beyond them: only whole
// lines are read.
StoredScores ReadStoredScores(const std::filesystem::path& scoreFile) {
  forms::FileRead file = forms::ReadFileStart(scoreFile, kScoreFileStart);
  if (file.cutShort) {
    file.bytes.resize(rules::WholeLines(file.bytes, rules::kScoreLineEnds).size());
  }
  return {.failure = file.failure,
          .content = rules::ReadScoreFile(file.bytes),
          .stamp = forms::StampOf(scoreFile)};
}

// The player's data folder may not be there yet. Folders made for it are
// the player's alone, as the desktop's own data folders are.
void MakeFolderOf(const std::filesystem::path& file) {
  std::error_code ignored;
  const std::filesystem::path folder = file.parent_path();
  if (folder.empty() || std::filesystem::exists(folder, ignored)) return;
  MakeFolderOf(folder);
  if (std::filesystem::create_directory(folder, ignored)) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
  }
}

}  // namespace

}  // namespace scores

using scores::IsUnreadable;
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
// nobody could see.
void Form1::LoadScore() {
  StoredScores stored;
  {
    const forms::FolderLock lock(scoreFile().parent_path(), forms::FolderLock::Kind::Shared);
    stored = ReadStoredScores(scoreFile());
  }
  if (IsUnreadable(stored.failure)) {
    forms::MsgBox("ハイスコアを読み込めませんでした。\r\n" + forms::FileFailureText(stored.failure),
                  forms::MsgBoxStyle::OkWarning);
    return;
  }
  HiScore = scoreFileTable_ = stored.content.values;
  scoreFileStamp_ = stored.stamp;
  if (!stored.content.complete) SaveScore();
}

// Another copy of the game in the same folder may have saved a best since
// this one last looked: a score is compared with the file's table.
void Form1::RefreshScore() {
  if (forms::StampOf(scoreFile()) == scoreFileStamp_) return;
  StoredScores stored;
  {
    const forms::FolderLock lock(scoreFile().parent_path(), forms::FolderLock::Kind::Shared);
    stored = ReadStoredScores(scoreFile());
  }
  if (stored.failure != forms::FileFailure::None) return;
  HiScore = rules::MergeScoreTables(HiScore, scoreFileTable_, stored.content.values);
  scoreFileTable_ = stored.content.values;
  scoreFileStamp_ = stored.stamp;
}

// The file is read again under the lock and what another copy saved
// meanwhile is kept. A failed save keeps the table and the old file as they
// were, and says so; a file that cannot be read is not replaced.
void Form1::SaveScore() {
  forms::FileFailure failure = forms::FileFailure::None;
  std::string_view notRead;
  MakeFolderOf(scoreFile());
  {
    const forms::FolderLock lock(scoreFile().parent_path(), forms::FolderLock::Kind::Exclusive);
    const StoredScores stored = ReadStoredScores(scoreFile());
    if (IsUnreadable(stored.failure)) {
      failure = stored.failure;
      notRead = "読み込めないファイルは上書きしません。\r\n";
    } else {
      if (stored.failure == forms::FileFailure::None) {
        HiScore = rules::MergeScoreTables(HiScore, scoreFileTable_, stored.content.values);
      }
      failure = forms::SaveFileAtomically(scoreFile(), rules::WriteScoreFile(HiScore));
      if (failure == forms::FileFailure::None) {
        scoreFileTable_ = HiScore;
        scoreFileStamp_ = forms::StampOf(scoreFile());
      }
    }
  }
  if (failure == forms::FileFailure::None) return;
  forms::MsgBox("ハイスコアを保存できませんでした。\r\n" + std::string(notRead) +
                    forms::FileFailureText(failure),
                forms::MsgBoxStyle::OkWarning);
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
  SaveScore();
}
