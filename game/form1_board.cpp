// The board's fixed content: the grid, the chosen vegetable and the goal
// line; and the vegetable menu.

#include "game/form1.h"
#include "rules/number_text.h"

namespace game {

// Draws white vertical lines every 30 units from x = 0 through the rounded width: a width of 100
// gives 0, 30, 60 and 90.
void Form1::ShowLine() {
  Me.Refresh();
  const auto bound = static_cast<std::int16_t>(rules::RoundHalfEven(Main.Width()));
  for (std::int16_t x = 0; x <= bound; x = static_cast<std::int16_t>(x + 30)) {
    const double height = Main.Height();
    Main.Line(x, 0, x, height, forms::Color::Rgb(255, 255, 255));
  }
}

void Form1::ShowObject() {
  ShowLine();
  for (int i = 0; i < kShapeCount; ++i) {
    // Both ends count: vegetable 1 has the range 3 to 6, so shapes 0 to 2 and 7 to 11 are hidden.
    ShapeChr(i).setVisible(ShapeRange[ObjectNo][0] <= i && ShapeRange[ObjectNo][1] >= i);
  }
  GoalLine.setX1(GoalX[ObjectNo]);
  GoalLine.setX2(GoalX[ObjectNo]);
  Main.setAccessibleName("まな板（" + mnuObjectSelect(ObjectNo).Caption() + "）");
}

void Form1::mnuObjectSelect_Click(int Index) {
  // Set before ShowObject, which reads it for the shapes and the goal line.
  ObjectNo = static_cast<std::uint8_t>(Index);
  for (int i = 0; i < kVegetableCount; ++i) {
    mnuObjectSelect(i).setChecked(false);
    if (i == Index) mnuObjectSelect(i).setChecked(true);
  }
  ShowObject();
  Main.announce(mnuObjectSelect(Index).Caption());
  SoundPlay("kuru");
}

}  // namespace game
