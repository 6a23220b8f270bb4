// The best scores: loading and saving their file, and the show and reset
// commands.

#include "app/form1.h"
#include "forms/file_io.h"
#include "forms/message_box.h"
#include "forms/program.h"
#include "scores/hiscore_list.h"

namespace {
std::filesystem::path scoreFile() { return forms::ProgramFile("SCORE.TXT"); }
}  // namespace

// A file that is missing, short or damaged is replaced by a complete one
// holding what could be read, without a word. A file that is there but
// cannot be read is left alone: rewriting it would replace best scores
// nobody could see.
void Form1::LoadScore() {
  const forms::FileRead file = forms::ReadWholeFile(scoreFile());
  if (file.failure == forms::FileFailure::AccessDenied ||
      file.failure == forms::FileFailure::ReadError) {
    forms::MsgBox("ハイスコアを読み込めませんでした。\r\n" + forms::FileFailureText(file.failure),
                  forms::MsgBoxStyle::OkWarning);
    return;
  }
  const scores::ScoreFileContent content = scores::ReadScoreFile(file.bytes);
  HiScore = content.values;
  if (!content.complete) SaveScore();
}

// A failed save keeps the table and the old file as they were, and says so.
void Form1::SaveScore() {
  const forms::FileFailure failure =
      forms::SaveFileAtomically(scoreFile(), scores::WriteScoreFile(HiScore));
  if (failure == forms::FileFailure::None) return;
  forms::MsgBox("ハイスコアを保存できませんでした。\r\n" + forms::FileFailureText(failure),
                forms::MsgBoxStyle::OkWarning);
}

void Form1::mnuHiscoreShow_Click() {
  SoundPlay("pp");
  const std::array<std::string, 3> captions = {
      mnuObjectSelect(0).Caption(), mnuObjectSelect(1).Caption(), mnuObjectSelect(2).Caption()};
  forms::MsgBox(scores::HiScoreListText(captions, HiScore), forms::MsgBoxStyle::Ok);
  SoundPlay("kuru");
}

void Form1::mnuHiscoreDelete_Click() {
  const auto answer = forms::MsgBox("ハイスコアを初期化します。\r\nよろしいですか？",
                                    forms::MsgBoxStyle::YesNoQuestion);
  if (answer != forms::MsgBoxResult::Yes) return;
  HiScore = {0, 0, 0};
  SaveScore();
}
