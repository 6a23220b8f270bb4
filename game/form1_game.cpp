// The game controller: start-up, the reset, the Start and End commands and
// the timer that carries a game from state to state.

#include "forms/program.h"
#include "game/form1.h"
#include "platform/startup_trace.h"
#include "rules/number_text.h"

namespace game {

void Form1::Form_Load() {
  forms::SetAppTitle("Vorzen!!Tessavond");
  Me.setCaption(forms::AppTitle());

  // Filled before Init, whose ShowObject reads these arrays: still at zero, they would show shape
  // 0 alone and put the goal line at x = 0.
  for (std::size_t n = 0; n < kVegetables.size(); ++n) {
    GoalX[n] = kVegetables[n].goalX;
    IdealWidth[n] = kVegetables[n].idealWidth;
    ShapeRange[n] = {kVegetables[n].firstShape, kVegetables[n].lastShape};
  }
  ObjectNo = 0;

  Line1(0).ZOrderFront();
  // Line1(0) already exists, so loading starts at 1. All must be loaded before Init, which hides
  // indexes 0 to kMaxCuts.
  for (int i = 1; i <= kMaxCuts; ++i) {
    Line1.Load(i);
    Line1(i).ZOrderFront();
  }
  platform::MarkStartUp("Form_Load: the marks' lines");

  Init();
  platform::MarkStartUp("Form_Load: Init (cursor, vegetable)");
  LoadScore();
}

// Also runs on the result's last tick. The chosen vegetable stays; CutPos is not cleared, but with
// CutCount at 0 the next cuts overwrite it from entry 1.
void Form1::Init() {
  Main.setMouseIcon(knifeUp_);
  mnuGame.setEnabled(true);
  mnuObject.setEnabled(true);
  mnuHelp.setEnabled(true);
  for (int i = 0; i <= kMaxCuts; ++i) Line1(i).setVisible(false);
  GameState = Idle;
  Timer1.setInterval(0);
  TimeCount = 0;
  Score = 0;
  CutCount = 0;
  ShowObject();
  Label1.setCaption("ゲームを開始してください。");
  Label1.announce();
}

void Form1::mnuGameStart_Click() {
  SoundPlay("GameStart");
  mnuGame.setEnabled(false);
  // The menus stay disabled until Init, so the vegetable, and with it the goal line, cannot change
  // during a game.
  mnuObject.setEnabled(false);
  mnuHelp.setEnabled(false);
  GameState = Countdown;
  WaitCount = kCountdownTicks;
  Label1.setCaption("Are you ready?");
  Label1.announce();
  Timer1.setInterval(kSecondInterval);
}

namespace {
// A decrement computed as a 16-bit integer and stored back as a byte; the
// count is at least 1 whenever it is decremented.
std::uint8_t Decremented(std::uint8_t count) {
  return static_cast<std::uint8_t>(static_cast<std::int16_t>(count) - 1);
}
}  // namespace

void Form1::Timer1_Timer() {
  switch (GameState) {
    case Countdown:
      SoundPlay("don");
      WaitCount = Decremented(WaitCount);
      Label1.setCaption(rules::ByteText(WaitCount));
      // The fourth tick's "0" is replaced here before the announcement below, so "GO!!" is what
      // gets announced.
      if (WaitCount == 0) {
        GameState = Cutting;
        Timer1.setInterval(kTenthInterval);
        Label1.setCaption("GO!!");
      }
      Label1.announce();
      break;
    case Cutting:
      // The 200th tick brings the clock to 20 seconds; the 201st ends the game without ScoreShow,
      // so a timed-out game gets no score.
      if (TimeCount >= kTimeLimitTenths) {
        SoundPlay("bu");
        Label1.setCaption("制限時間を超過しました!");
        Label1.announce();
        GameState = ShowingResult;
        WaitCount = kResultTicks;
        Timer1.setInterval(kSecondInterval);
      } else {
        TimeCount = static_cast<std::uint8_t>(TimeCount + 1);
        Label1.setCaption(rules::SignedNumberText(TimeCount / double{kTenthsPerSecond}));
      }
      break;
    // Main_MouseMove enters this state with WaitCount at 3: the third tick calls ScoreShow, and
    // six more lead to Init.
    case Finished:
      WaitCount = Decremented(WaitCount);
      if (WaitCount == 0) {
        ScoreShow();
        GameState = ShowingResult;
        WaitCount = kResultTicks;
      }
      break;
    case ShowingResult:
      WaitCount = Decremented(WaitCount);
      if (WaitCount == 0) Init();
      break;
    case Idle: break;
  }
}

void Form1::mnuEnd_Click() { forms::EndProgram(); }

}  // namespace game
