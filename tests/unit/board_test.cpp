#include <gtest/gtest.h>

#include "tests/unit/test_support.h"

namespace {

const QColor boardBack(192, 192, 255);
const QColor white(255, 255, 255);
const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor darkGreen(0, 128, 0);

struct Probe {
  int x, y;
  QColor color;
  const char* what;
};

struct VegetableLook {
  int objectNo;
  int goalX;
  std::vector<Probe> probes;
};

// A pixel inside every shape where it shows its own colour, and pixels where
// another vegetable would lie, which must show the bare board.
const VegetableLook looks[] = {
    {0,
     200,
     {{100, 44, white, "onion bar: its opaque back in the window-background colour"},
      {100, 40, black, "onion bar: its border"},
      {28, 36, green, "rounded square behind"},
      {33, 50, darkGreen, "dark square in front, over the start line"},
      {136, 30, boardBack, "no radish"},
      {100, 76, boardBack, "no pepper"}}},
    {1,
     230,
     {{136, 44, white, "radish body"},
      {136, 26, white, "radish body without outline"},
      {24, 36, darkGreen, "leaf whose opaque back is hidden by its fill"},
      {32, 66, darkGreen, "lower leaf"},
      {38, 51, QColor(0, 64, 0), "darkest leaf, behind the other two"},
      {100, 76, boardBack, "no pepper"}}},
    {2,
     135,
     {{88, 44, QColor(0, 192, 0), "pepper body in front"},
      {80, 12, green, "bright upper oval"},
      {80, 76, darkGreen, "dark lower oval"},
      {28, 44, darkGreen, "dark left oval"},
      {170, 44, boardBack, "no radish"},
      {180 - 10, 44, boardBack, "no onion"}}},
};

void PrintTo(const VegetableLook& look, std::ostream* out) {
  *out << "vegetable " << look.objectNo;
}

class BoardLook : public ::testing::TestWithParam<VegetableLook> {};

}  // namespace

TEST_P(BoardLook, ShowsTheVegetableOverTheGridAndLines) {
  const VegetableLook& look = GetParam();
  LoadedMainWindow main;
  main.form->mnuObjectSelect_Click(look.objectNo);
  const QImage board = main.boardPicture();

  EXPECT_EQ(pixel(board, 100, 3), boardBack) << "board background";
  EXPECT_EQ(pixel(board, 120, 84), white) << "grid line at x = 120";
  EXPECT_EQ(pixel(board, 270, 84), white) << "last grid line at x = 270";
  for (int x = 31; x <= 33; ++x) EXPECT_EQ(pixel(board, x, 3), white) << "start line at " << x;
  EXPECT_EQ(pixel(board, 34, 3), boardBack) << "start line is three pixels wide";
  for (int x = look.goalX - 3; x <= look.goalX + 3; ++x) {
    EXPECT_EQ(pixel(board, x, 3), red) << "goal line at " << x;
  }
  EXPECT_NE(pixel(board, look.goalX - 4, 3), red) << "goal line is seven pixels wide";
  EXPECT_NE(pixel(board, look.goalX + 4, 3), red) << "goal line is seven pixels wide";
  for (const Probe& probe : look.probes) {
    EXPECT_EQ(pixel(board, probe.x, probe.y), probe.color) << probe.what;
  }
}

INSTANTIATE_TEST_SUITE_P(EachVegetable, BoardLook, ::testing::ValuesIn(looks));

TEST(Board, DrawingTheBoardAgainChangesNothing) {
  LoadedMainWindow main;
  const QImage before = main.boardPicture();
  main.form->ShowObject();
  main.form->ShowObject();
  EXPECT_EQ(main.boardPicture(), before);
}

TEST(Board, KeepsTheGridThroughHidingAndShowing) {
  LoadedMainWindow main;
  main.form->Me.Hide();
  main.form->Me.Show();
  EXPECT_EQ(pixel(main.boardPicture(), 90, 84), white);
}

TEST(Board, CutMarksLieOverEverything) {
  LoadedMainWindow main;
  main.form->mnuGameStart_Click();
  for (int i = 0; i < 4; ++i) main.form->Timer1.Tick();
  main.form->Main_MouseDown(forms::LeftButton, 0, 32, 20);     // the start line
  main.form->Main_MouseDown(forms::LeftButton, 0, 36, 45);     // the onion's dark square
  main.form->Main_MouseDown(forms::LeftButton, 0, 120.4, 45);  // a grid line under the bar
  const QImage board = main.boardPicture();
  EXPECT_EQ(pixel(board, 32, 20), red);
  EXPECT_EQ(pixel(board, 36, 45), red);
  EXPECT_EQ(pixel(board, 120, 45), red);
  EXPECT_EQ(pixel(board, 121, 45), white) << "a mark is one pixel wide";
  EXPECT_EQ(pixel(board, 36, 8), red) << "marks run from y = 8";
  EXPECT_EQ(pixel(board, 36, 7), boardBack);
}
