// The best scores: loading and saving them, told to the player when that
// fails, and the show and reset commands.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "forms/message_box.h"
#include "game/form1.h"
#include "platform/file_io.h"
#include "rules/hiscore_list.h"

namespace game {

namespace {

// At the end of the program nothing is left to freeze: the other copy is
// given this long to finish its save.
constexpr std::chrono::seconds kWaitAtTheEnd{5};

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

// While another copy holds the folder's lock the save is tried again shortly
// (nothing, then). The failure's text, empty when saved.
std::optional<std::string> Form1::saveScore(std::chrono::milliseconds wait) {
  std::optional<std::string> failure = scoreFile_.save(HiScore, wait);
  if (!failure) scoreSaveRetry_.start();
  return failure;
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
  HiScore.fill(0);
  reportedSaveFailure_.clear();
  SaveScore();
}

}  // namespace game
