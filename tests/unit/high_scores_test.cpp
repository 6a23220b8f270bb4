/*
 * Starts the main window on a prepared SCORE.TXT and checks how the best-score table in memory,
 * the file's bytes and the messages to the user agree. A callback given to LoadedMainWindow puts
 * the file in place before the form loads; afterwards the tests call menu handlers or tick Timer1
 * by hand and look at the recorded boxes and cues. Answers to a question must be set before the
 * click that asks it. One test drops the recorded boxes and works a real QMessageBox from the
 * keyboard.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <fstream>
#include <iterator>
#include <optional>

#include "rules/hiscore_list.h"
#include "tests/unit/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kZeros = " 0 \r\n 0 \r\n 0 \r\n";

struct StartUpCase {
  const char* what;
  std::optional<std::string> file;  // none: no score file
  rules::HiScoreTable loaded;
  std::string fileAfter;  // the same bytes as before when it is left alone
};

// Reading stops at the first value that is no usable score, and the rest become 0: in "5, 40000,
// 7" the 40000 is refused, so the valid 7 is lost too and the file is rewritten as 5, 0, 0. A file
// that yields three numbers keeps its bytes, whatever its separators, trailing lines or byte-order
// mark.
const StartUpCase kStartUpCases[] = {
    {"missing", std::nullopt, {0, 0, 0}, kZeros},
    {"only 12", "12", {12, 0, 0}, " 12 \r\n 0 \r\n 0 \r\n"},
    {"second out of range", "5\r\n40000\r\n7\r\n", {5, 0, 0}, " 5 \r\n 0 \r\n 0 \r\n"},
    {"letters", "5 x 7", {5, 0, 0}, " 5 \r\n 0 \r\n 0 \r\n"},
    {"one line with commas", "3,-4,5", {3, -4, 5}, "3,-4,5"},
    {"extra lines", " 1 \r\n 2 \r\n 3 \r\nmore\r\n", {1, 2, 3}, " 1 \r\n 2 \r\n 3 \r\nmore\r\n"},
    {"byte-order mark",
     "\xEF\xBB\xBF 4 \r\n 5 \r\n 6 \r\n",
     {4, 5, 6},
     "\xEF\xBB\xBF 4 \r\n 5 \r\n 6 \r\n"},
    {"byte-order mark alone", "\xEF\xBB\xBF", {0, 0, 0}, kZeros},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartUpCase.
void PrintTo(const StartUpCase& test, std::ostream* out) { *out << test.what; }

class ScoreFileAtStartUp : public ::testing::TestWithParam<StartUpCase> {};

}  // namespace

TEST_P(ScoreFileAtStartUp, LoadsWhatItCanRepairsTheRest) {
  const StartUpCase& test = GetParam();
  LoadedMainWindow main([&](const fs::path& dir) {
    if (test.file) WriteFile(dir / "SCORE.TXT", *test.file);
  });
  EXPECT_EQ(main.form->HiScore, test.loaded) << test.what;
  EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), test.fileAfter) << test.what;
  EXPECT_TRUE(main.boxes.empty()) << "the user is told nothing";
}

INSTANTIATE_TEST_SUITE_P(Files, ScoreFileAtStartUp, ::testing::ValuesIn(kStartUpCases));

TEST(HighScores, ShowListsTheThreeBestScoresBetweenTheirCues) {
  LoadedMainWindow main;
  main.form->HiScore = {0, 2768, -12};
  // Forgets what was recorded before the click, so that the comparison below sees the menu's own
  // cues in order.
  main.cues.clear();
  main.form->mnuHiscoreShow_Click();
  // Has to be an ASSERT: with no box recorded, boxes[0] below would read past the end.
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].style, forms::MsgBoxStyle::Ok);
  // The list's own layout is hiscore_list_test.cpp's: here the menu's
  // captions and the table must go into it.
  EXPECT_EQ(main.boxes[0].prompt,
            rules::HiScoreListText({"長葱", "大根", "ピーマン"}, {0, 2768, -12}));
  EXPECT_EQ(main.cues, (std::vector<std::string>{"pp", "kuru"}));
}

TEST(HighScores, ResetAsksAndOnYesClearsTableAndFile) {
  LoadedMainWindow main(
      [](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", " 9 \r\n 8 \r\n 7 \r\n"); });
  main.cues.clear();

  main.answerBoxes(forms::MsgBoxResult::No);
  main.form->mnuHiscoreDelete_Click();
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].prompt, "ハイスコアを初期化します。\r\nよろしいですか？");
  EXPECT_EQ(main.boxes[0].style, forms::MsgBoxStyle::YesNoQuestion);
  EXPECT_EQ(main.form->HiScore, (rules::HiScoreTable{9, 8, 7}));
  EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), " 9 \r\n 8 \r\n 7 \r\n");

  // The same window goes on from the table that No left at 9, 8, 7, so the zeros below can only
  // come from this Yes.
  main.answerBoxes(forms::MsgBoxResult::Yes);
  main.form->mnuHiscoreDelete_Click();
  EXPECT_EQ(main.form->HiScore, (rules::HiScoreTable{0, 0, 0}));
  EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), kZeros);
  EXPECT_TRUE(main.cues.empty()) << "the reset plays no cue";
}

// The real question, answered from the keyboard as a player would: Yes has
// the keyboard, as in a Windows message box, so Return and Space answer yes;
// Escape answers no.
TEST(HighScores, TheRealResetQuestionAnswersTheKeyboard) {
  const struct {
    const char* key;
    Qt::Key code;
    rules::HiScoreTable after;
  } cases[] = {{"Return", Qt::Key_Return, {0, 0, 0}},
               {"Space", Qt::Key_Space, {0, 0, 0}},
               {"Escape", Qt::Key_Escape, {9, 8, 7}}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.key);
    // A new window and file for each key, since a Yes wipes both.
    LoadedMainWindow main(
        [](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", " 9 \r\n 8 \r\n 7 \r\n"); });
    forms::SetMsgBoxResponder(nullptr);
    bool stayed = false;
    // Must exist before the click, which does not return until the question is answered.
    const NextBox press([&](QMessageBox& box) {
      QWidget* focus = QApplication::focusWidget();
      // The key goes to the focused button, as a real key press would, so the test also covers
      // which button has the focus.
      QTest::keyClick(focus ? focus : &box, test.code);
      stayed = box.isVisible();
      // Closes a question the key did not answer, so that the test fails on "stayed" instead of
      // hanging.
      if (stayed) box.button(QMessageBox::No)->click();
    });
    main.form->mnuHiscoreDelete_Click();
    EXPECT_FALSE(stayed) << "the key left the question open";
    EXPECT_EQ(main.form->HiScore, test.after);
  }
}

TEST(HighScores, AScoreFileThatIsAFolderIsReportedAndTheGameGoesOn) {
  LoadedMainWindow main([](const fs::path& dir) { fs::create_directory(dir / "SCORE.TXT"); });
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].prompt,
            "ハイスコアを読み込めませんでした。\r\nファイルではなくフォルダーです。");
  EXPECT_EQ(main.boxes[0].style, forms::MsgBoxStyle::OkWarning);
  EXPECT_TRUE(main.form->Me.Visible());
  EXPECT_EQ(main.form->GameState, game::Idle);
}

TEST(HighScores, AFailedSaveOfANewBestKeepsItInMemoryAndTheOldFile) {
  LoadedMainWindow main;
  const fs::path file = main.directory() / "SCORE.TXT";
  // Start-up has already written a file of zeros here, and a folder cannot be created under a name
  // in use. Swapping them only after loading lets the load succeed and the save fail.
  fs::remove(file);
  fs::create_directory(file);
  main.form->mnuGameStart_Click();
  for (int i = 0; i < 4 + 10; ++i) main.form->Timer1.tick();
  main.form->Main_MouseDown(forms::LeftButton, 0, 36, 40);
  main.form->Main_MouseMove(0, 0, 201, 40);
  for (int i = 0; i < 3; ++i) main.form->Timer1.tick();
  // The table started as zeros, so a positive first entry is the new best, kept although the save
  // failed.
  EXPECT_GT(main.form->HiScore[0], 0);
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].prompt,
            "ハイスコアを保存できませんでした。\r\n読み込めないファイルは上書きしません。\r\n"
            "ファイルではなくフォルダーです。");
  EXPECT_TRUE(fs::is_directory(file));
  for (int i = 0; i < 6; ++i) main.form->Timer1.tick();
  EXPECT_EQ(main.form->GameState, game::Idle) << "the game goes on to the reset";
}

// /proc/self/mem opens but fails to read at offset 0: a score file that is
// there and cannot be read, even for root.
TEST(HighScores, AnUnreadableScoreFileIsLeftAloneAndReported) {
  LoadedMainWindow main(
      [](const fs::path& dir) { fs::create_symlink("/proc/self/mem", dir / "SCORE.TXT"); });
  const fs::path file = main.directory() / "SCORE.TXT";
  // is_symlink looks at the link itself, so a regular file written in its place would fail here.
  EXPECT_TRUE(fs::is_symlink(file)) << "not replaced";
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].prompt,
            "ハイスコアを読み込めませんでした。\r\nファイルを読み込めませんでした。");
  EXPECT_EQ(main.form->HiScore, (rules::HiScoreTable{0, 0, 0}));
}
