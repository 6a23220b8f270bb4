// The best scores: loading and saving them, told to the player when that
// fails, and the show and reset commands.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "forms/message_box.h"
#include "forms/observer.h"
#include "forms/program.h"
#include "game/form1.h"
#include "platform/file_io.h"
#include "rules/hiscore_list.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// At the end of the program nothing is left to freeze: another copy stalled
// in its save is given this long to let go of the folder's lock.
constexpr std::chrono::seconds kWaitAtTheEnd{2};

// Said in the title while a best is not yet in the file.
constexpr std::string_view kUnsavedMark = "（ハイスコア未保存）";

// One line of standard error: the file's messages are made for a box.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::erase(text, '\n');
  return text;
}

// The folder as the player knows it, not as the game holds it open.
std::string Shown(const fs::path& file) {
  std::error_code error;
  const fs::path real = fs::canonical(file.parent_path(), error);
  return ((error ? file.parent_path() : real) / file.filename()).string();
}

}  // namespace

// A file that is missing, short or damaged is replaced by a complete one
// holding what could be read, without a word; one that cannot be read is
// left as it is, and the player told.
void Form1::LoadScore() {
  const scores::LoadedScores loaded = scoreFile_.load();
  if (loaded.failure != platform::FileFailure::None) {
    forms::MsgBox(
        "ハイスコアを読み込めませんでした。\r\n" + platform::FileFailureText(loaded.failure),
        forms::MsgBoxStyle::OkWarning);
    return;
  }
  HiScore = loaded.bests;
  if (!loaded.complete) SaveScore();
}

// Another copy of the game in the same folder may have saved a best since
// this one last looked.
void Form1::RefreshScore() { scoreFile_.refresh(HiScore); }

void Form1::SaveScore() { scoreSaver_.save(scores::SaveKind::Bests); }

// While another copy holds the folder's lock the record waits without a
// word, as it is saved the moment that copy lets go; a try again fails
// without a word, as its cause was told when the record was made. The title
// says a best is still unsaved.
void Form1::scoreSaveTold(const scores::SaveResult& result, bool asked) {
  if (result.outcome == scores::SaveOutcome::Saved) {
    forms::CurrentObserver().fileSaved(scoreFile_.path(), result.written);
    reportedSaveFailure_.clear();
  }
  const bool unsaved = scoreSaver_.unsaved();
  Me.setCaption(forms::AppTitle() + (unsaved ? std::string(kUnsavedMark) : std::string()));
  if (asked && result.outcome == scores::SaveOutcome::Failed) reportSaveFailure(result.failure);
}

// Each cause is told once, not again at every record; the reset command
// clears it, so that the player's own command is always answered.
void Form1::reportSaveFailure(const std::string& failure) {
  if (failure == reportedSaveFailure_) return;
  reportedSaveFailure_ = failure;
  forms::MsgBox("ハイスコアを保存できませんでした。\r\n" + failure, forms::MsgBoxStyle::OkWarning);
}

// A record still unsaved when the program ends has no window left to tell
// of it: standard error says it, and where it is kept until the next start
// of any copy takes it into the file.
void Form1::keepScoresAtTheEnd() {
  const scores::SaveResult last = scoreSaver_.finish(kWaitAtTheEnd);
  if (last.outcome == scores::SaveOutcome::Saved) return;
  const std::string cause = last.outcome == scores::SaveOutcome::FolderLocked
                                ? "another copy of the game kept their folder locked"
                                : OneLine(last.failure);
  const fs::path kept = scoreFile_.keptBeside();
  const std::string line = kept.empty() ? "tessavond: the best scores were not saved: " + cause
                                        : "tessavond: the best scores could not be saved (" +
                                              cause + "); they are kept in " + Shown(kept) +
                                              " until the game starts again";
  std::fputs((line + "\n").c_str(), stderr);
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

// The zeros replace every best there is, whichever copy saved it: saved as
// a reset, which takes in nothing another copy saved or kept.
void Form1::mnuHiscoreDelete_Click() {
  const auto answer = forms::MsgBox("ハイスコアを初期化します。\r\nよろしいですか？",
                                    forms::MsgBoxStyle::YesNoQuestion);
  if (answer != forms::MsgBoxResult::Yes) return;
  HiScore.fill(0);
  reportedSaveFailure_.clear();
  scoreSaver_.save(scores::SaveKind::Reset);
}

}  // namespace game
