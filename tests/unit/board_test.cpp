/*
 * Checks how the board is drawn by comparing single pixels of its picture with fixed colours. Each
 * test loads a main window of its own, drives it through the handlers that menus, timer and mouse
 * use, and only then takes the picture to probe. The looks of the vegetables come from a table
 * whose rows each become one run of the parameterised test, while the other tests draw on the
 * window as loaded. Probes are board coordinates, so moving a shape or line means choosing new
 * ones.
 */
#include <gtest/gtest.h>

#include "tests/unit/test_support.h"

namespace {

const QColor kBoardBack(192, 192, 255);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kDarkGreen(0, 128, 0);

struct Probe {
  int x, y;
  QColor color;
  const char* what;
};

// goalX is the middle of the goal line: 200 stands for the red columns 197 to 203. objectNo is
// what the selection handler is given.
struct VegetableLook {
  int objectNo;
  int goalX;
  std::vector<Probe> probes;
};

// A pixel inside every shape where it shows its own colour, and pixels where
// another vegetable would lie, which must show the bare board.
const VegetableLook kLooks[] = {
    {0,
     200,
     {{100, 44, kWhite, "onion bar: its opaque back in the window-background colour"},
      {100, 40, kBlack, "onion bar: its border"},
      {28, 36, kGreen, "rounded square behind"},
      {33, 50, kDarkGreen, "dark square in front, over the start line"},
      {136, 30, kBoardBack, "no radish"},
      {100, 76, kBoardBack, "no pepper"}}},
    {1,
     230,
     {{136, 44, kWhite, "radish body"},
      {136, 26, kWhite, "radish body without outline"},
      {24, 36, kDarkGreen, "leaf whose opaque back is hidden by its fill"},
      {32, 66, kDarkGreen, "lower leaf"},
      {38, 51, QColor(0, 64, 0), "darkest leaf, behind the other two"},
      {100, 76, kBoardBack, "no pepper"}}},
    {2,
     135,
     {{88, 44, QColor(0, 192, 0), "pepper body in front"},
      {80, 12, kGreen, "bright upper oval"},
      {80, 76, kDarkGreen, "dark lower oval"},
      {28, 44, kDarkGreen, "dark left oval"},
      {170, 44, kBoardBack, "no radish"},
      {180 - 10, 44, kBoardBack, "no onion"}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// VegetableLook. Without it a failing case would be printed as raw bytes.
void PrintTo(const VegetableLook& look, std::ostream* out) {
  *out << "vegetable " << look.objectNo;
}

class BoardLook : public ::testing::TestWithParam<VegetableLook> {};

}  // namespace

TEST_P(BoardLook, ShowsTheVegetableOverTheGridAndLines) {
  const VegetableLook& look = GetParam();
  LoadedMainWindow main;
  // The choice must come before the picture is taken, since the QImage is compared as it was at
  // that moment.
  main.form->mnuObjectSelect_Click(look.objectNo);
  const QImage board = main.boardPicture();

  EXPECT_EQ(pixel(board, 100, 3), kBoardBack) << "board background";
  EXPECT_EQ(pixel(board, 120, 84), kWhite) << "grid line at x = 120";
  EXPECT_EQ(pixel(board, 270, 84), kWhite) << "last grid line at x = 270";
  for (int x = 31; x <= 33; ++x) EXPECT_EQ(pixel(board, x, 3), kWhite) << "start line at " << x;
  EXPECT_EQ(pixel(board, 34, 3), kBoardBack) << "start line is three pixels wide";
  for (int x = look.goalX - 3; x <= look.goalX + 3; ++x) {
    EXPECT_EQ(pixel(board, x, 3), kRed) << "goal line at " << x;
  }
  // The neighbouring columns, 196 and 204 for a goal at 200, need only be something other than
  // red, so it does not matter what else is drawn there.
  EXPECT_NE(pixel(board, look.goalX - 4, 3), kRed) << "goal line is seven pixels wide";
  EXPECT_NE(pixel(board, look.goalX + 4, 3), kRed) << "goal line is seven pixels wide";
  for (const Probe& probe : look.probes) {
    EXPECT_EQ(pixel(board, probe.x, probe.y), probe.color) << probe.what;
  }
}

INSTANTIATE_TEST_SUITE_P(EachVegetable, BoardLook, ::testing::ValuesIn(kLooks));

TEST(Board, DrawingTheBoardAgainChangesNothing) {
  LoadedMainWindow main;
  // The whole pictures are compared, so a shape drawn twice with an offset would show anywhere on
  // the board.
  const QImage before = main.boardPicture();
  main.form->ShowObject();
  main.form->ShowObject();
  EXPECT_EQ(main.boardPicture(), before);
}

TEST(Board, KeepsTheGridThroughHidingAndShowing) {
  LoadedMainWindow main;
  main.form->Me.Hide();
  main.form->Me.Show();
  EXPECT_EQ(pixel(main.boardPicture(), 90, 84), kWhite);
}

TEST(Board, CutMarksLieOverEverything) {
  LoadedMainWindow main;
  main.form->mnuGameStart_Click();
  // The four ticks take the started game to the point where a press on the board leaves a mark.
  for (int i = 0; i < 4; ++i) main.form->Timer1.tick();
  main.form->Main_MouseDown(forms::LeftButton, 0, 32, 20);     // the start line
  main.form->Main_MouseDown(forms::LeftButton, 0, 36, 45);     // the onion's dark square
  // The fraction is dropped: 120.4 marks column 120, and column 121 keeps the white of the bar.
  main.form->Main_MouseDown(forms::LeftButton, 0, 120.4, 45);  // a grid line under the bar
  const QImage board = main.boardPicture();
  EXPECT_EQ(pixel(board, 32, 20), kRed);
  EXPECT_EQ(pixel(board, 36, 45), kRed);
  EXPECT_EQ(pixel(board, 120, 45), kRed);
  EXPECT_EQ(pixel(board, 121, 45), kWhite) << "a mark is one pixel wide";
  // The press was at y = 45, yet its mark reaches up to y = 8, so the top of a mark does not
  // depend on where the button went down.
  EXPECT_EQ(pixel(board, 36, 8), kRed) << "marks run from y = 8";
  EXPECT_EQ(pixel(board, 36, 7), kBoardBack);
}
