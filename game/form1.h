#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "forms/control_array.h"
#include "forms/delay.h"
#include "forms/form.h"
#include "forms/label.h"
#include "forms/line.h"
#include "forms/menu.h"
#include "forms/picture_box.h"
#include "forms/program.h"
#include "forms/shape.h"
#include "forms/timer.h"
#include "game/game_state.h"
#include "rules/score_file.h"
#include "scores/high_score_file.h"
#include "scores/score_saver.h"
#include "sound/cue_player.h"

namespace ui {
class frmHelpDoc;
class frmAbout;
}  // namespace ui

// The main window: its controls, the game's data, and the procedures and
// event handlers of the game, each defined in the file of its area
// (game/form1_<area>.cpp).
namespace game {

class Form1 : public GameData {
 public:
  // Lays the window out as designed. Whoever loads the window then raises
  // its Load event (Form_Load) and shows it.
  explicit Form1(std::unique_ptr<sound::CuePlayer> cuePlayer);
  ~Form1();

  forms::Form Me{"Form1"};
  forms::ControlArray<forms::Label> TitleLabel;
  forms::PictureBox Main{Me, "Main"};
  forms::Line StartLine{Main.children(), "StartLine"};
  forms::Line GoalLine{Main.children(), "GoalLine"};
  forms::ControlArray<forms::Shape> ShapeChr;
  forms::ControlArray<forms::Line> Line1;
  forms::Label Label1{Me.face(), "Label1"};
  forms::Timer Timer1{"Timer1"};

  forms::Menu mnuGame{"mnuGame", "ゲーム"};
  forms::Menu mnuGameStart{"mnuGameStart", "開始", forms::Key::F2};
  forms::Menu mnuBar1{"mnuBar1", "-"};
  forms::Menu mnuHiscore{"mnuHiscore", "ハイスコア"};
  forms::Menu mnuHiscoreShow{"mnuHiscoreShow", "ハイスコア表示", forms::Key::F5};
  forms::Menu mnuBar2{"mnuBar2", "-"};
  forms::Menu mnuHiscoreDelete{"mnuHiscoreDelete", "ハイスコア初期化"};
  forms::Menu mnuBar3{"mnuBar3", "-"};
  forms::Menu mnuEnd{"mnuEnd", "終了"};
  forms::Menu mnuObject{"mnuObject", "対象物"};
  forms::ControlArray<forms::Menu> mnuObjectSelect;
  forms::Menu mnuHelp{"mnuHelp", "説明"};
  forms::Menu mnuHelpDocument{"mnuHelpDocument", "説明", forms::Key::F1};
  forms::Menu mnuHelpOther{"mnuHelpOther", "その他"};

  // The best score of each vegetable, in menu order.
  rules::HiScoreTable HiScore{};
  static_assert(static_cast<int>(rules::kScoreCount) == kVegetableCount,
                "the score file holds one line a vegetable: a new vegetable changes its format");

  // Procedures of the main window.
  void Init();
  void ShowLine();
  void ShowObject();
  void ScoreShow();
  void SaveScore();
  void LoadScore();
  void RefreshScore();
  // The try again of a save that did not succeed.
  forms::Delay& scoreSaveRetry() { return scoreSaver_.retry(); }

  // Event handlers.
  void Form_Load();
  void mnuGameStart_Click();
  void mnuEnd_Click();
  void Timer1_Timer();
  void mnuObjectSelect_Click(int Index);
  void Main_MouseMove(int Button, int Shift, double X, double Y);
  void Main_MouseDown(int Button, int Shift, double X, double Y);
  void mnuHiscoreShow_Click();
  void mnuHiscoreDelete_Click();
  void mnuHelpDocument_Click();
  void mnuHelpOther_Click();

  // The secondary windows while they are open.
  std::unique_ptr<ui::frmHelpDoc> HelpDoc;
  std::unique_ptr<ui::frmAbout> About;

 private:
  void SoundPlay(const std::string& name);
  void layOutWindow();
  void layOutBoard();
  void layOutShapes();
  void layOutMenus();
  void wireEvents();
  void scoreSaveTold(const scores::SaveResult& result, bool asked);
  void reportSaveFailure(const std::string& failure);
  void keepScoresAtTheEnd();

  std::unique_ptr<sound::CuePlayer> cuePlayer_;

  // The knife's two pictures beside the program, named once: the pointer is
  // set again on every move over the board.
  const std::filesystem::path knifeUp_ = forms::ProgramFile("包丁1.cur");
  const std::filesystem::path knifeDown_ = forms::ProgramFile("包丁2.cur");

  // The best scores' file, as this copy last read or wrote it.
  scores::HighScoreFile scoreFile_;
  // The cause of the last failed save as told to the player; empty after a
  // save that worked.
  std::string reportedSaveFailure_;
  // A record that could not be saved waits in memory, and beside the file,
  // while the save is tried again; the game runs on meanwhile.
  scores::ScoreSaver scoreSaver_{
      scoreFile_, HiScore,
      [this](const scores::SaveResult& result, bool asked) { scoreSaveTold(result, asked); }};
};

}  // namespace game
