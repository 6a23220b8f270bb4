/*
 * Builds the game's main window from constant tables and connects its controls to the form's
 * handlers. The constructor lays out the window, then the board, then the menus, and wires the
 * events last. Rows of the title and shape tables become elements of control arrays, added in
 * table order because that order decides what covers what. The events only forward to member
 * functions, and cues go to the player handed in at construction.
 */
#include "game/form1.h"

#include <iterator>

#include "forms/program.h"
#include "ui/frm_about.h"
#include "ui/frm_help_doc.h"
#include "ui/title_label.h"

namespace game {

using forms::Alignment;
using forms::BackStyle;
using forms::BorderStyle;
using forms::Color;
using forms::FillStyle;
using forms::ShapeKind;
using forms::SystemColor;

namespace {

constexpr Color kYellow = Color::Rgb(255, 255, 0);
constexpr Color kRed = Color::Rgb(255, 0, 0);
constexpr Color kDarkGreen = Color::Rgb(0, 128, 0);

// Back to front: each title shows a thin yellow edge behind its letters.
constexpr ui::TitleLayout kTitles[] = {
    {"Vorzen!!", {32, 8, 97, 33}, kYellow, 24, Alignment::Left},
    {"Vorzen!!", {32, 7, 97, 33}, kRed, 24, Alignment::Left},
    {"Tessavond", {8, 32, 313, 57}, kYellow, 48, Alignment::Center},
    {"Tessavond", {8, 35, 313, 57}, Color::Rgb(0, 0, 255), 48, Alignment::Center},
};

// The index is the shape's place in the ShapeChr array, independent of the row's place in the
// table, which sets the drawing order. The fill colour counts only where filled is true.
struct ShapeLayout {
  int index;
  ShapeKind kind;
  forms::Box box;
  bool filled;
  Color fill;
  bool bordered;
  BackStyle back;
};

constexpr Color kBrightGreen = Color::Rgb(0, 255, 0);
constexpr Color kWhite = Color::Rgb(255, 255, 255);
constexpr Color kDarkestGreen = Color::Rgb(0, 64, 0);
constexpr Color kPepperGreen = Color::Rgb(0, 192, 0);
constexpr BackStyle kOpaque = BackStyle::Opaque;
constexpr BackStyle kClear = BackStyle::Transparent;
constexpr ShapeKind kOval = ShapeKind::Oval;

// The vegetables' shapes in the board's drawing order, back to front; each
// vegetable's shapes are those its row in kVegetables names.
constexpr ShapeLayout kShapes[] = {
    {0, ShapeKind::Rectangle, {40, 40, 169, 9}, false, {}, true, kOpaque},
    {2, ShapeKind::RoundedRectangle, {24, 32, 17, 17}, true, kBrightGreen, true, kClear},
    {1, ShapeKind::Rectangle, {32, 40, 17, 17}, true, kDarkGreen, true, kClear},
    {3, kOval, {32, 24, 209, 41}, true, kWhite, false, kClear},
    {6, kOval, {32, 32, 9, 25}, true, kDarkestGreen, false, kClear},
    {4, kOval, {8, 24, 33, 25}, true, kDarkGreen, true, kOpaque},
    {5, kOval, {24, 48, 17, 25}, true, kDarkGreen, true, kClear},
    {11, kOval, {24, 24, 65, 41}, true, kDarkGreen, true, kClear},
    {9, kOval, {32, 40, 97, 41}, true, kDarkGreen, true, kClear},
    {10, kOval, {32, 8, 97, 41}, true, kBrightGreen, true, kClear},
    {8, kOval, {32, 32, 25, 25}, true, kDarkGreen, true, kClear},
    {7, kOval, {40, 24, 97, 41}, true, kPepperGreen, true, kClear},
};
// With the twelve rows above, this compares counts only: the indexes must also be distinct, and
// index 7 must be among them, or the cut-mark template is never created.
static_assert(std::size(kShapes) == kShapeCount, "a layout for every shape of every vegetable");

// The cut-mark template Line1(0) lies among the shapes in the layout, behind
// this one; start-up brings it and all its copies in front of them.
constexpr int kShapeBeforeCutMarkTemplate = 7;

void SetLine(forms::Line& line, double x1, double y1, double x2, double y2, Color color,
             int width) {
  line.setX1(x1);
  line.setY1(y1);
  line.setX2(x2);
  line.setY2(y2);
  line.setBorderColor(color);
  line.setBorderWidth(width);
}

}  // namespace

// The player must not be null, since SoundPlay calls through it unchecked. Wiring comes last
// because it indexes the mnuObjectSelect items that layOutMenus adds.
Form1::Form1(std::unique_ptr<sound::CuePlayer> cuePlayer) : cuePlayer_(std::move(cuePlayer)) {
  layOutWindow();
  layOutBoard();
  layOutMenus();
  wireEvents();
}

// The members are still alive in the destructor's body, so the scores can be read from them here.
Form1::~Form1() { keepScoresAtTheEnd(); }

void Form1::layOutWindow() {
  Me.setBorderStyle(forms::FormBorder::FixedSingle);
  Me.setClientSize(324, 275);
  Me.setBackColor(Color::Rgb(128, 128, 255));
  Me.setStartUpPosition(forms::StartUpPosition::CenterScreen);

  // Title 1 lies one pixel above title 0 (top 7 against 8), so yellow shows below the red letters;
  // title 3 lies three pixels below title 2 (35 against 32), so yellow shows above the blue ones.
  for (int i = 0; i < 4; ++i)
    ui::LayOutTitle(TitleLabel.add(Me.face(), "TitleLabel", i), kTitles[i]);

  // Same left edge and width as the board, 24 and 273, so the two line up.
  Label1.setBox({24, 240, 273, 25});
  Label1.setBackStyle(BackStyle::Opaque);
  Label1.setBackColor(Color::Rgb(69, 69, 69));
  Label1.setForeColor(Color::Rgb(255, 255, 255));
  Label1.setFont({ui::kPGothic, 21, true});
  Label1.setAlignment(Alignment::Center);
}

void Form1::layOutBoard() {
  Main.setBox({24, 112, 273, 89});
  Main.setBackColor(Color::Rgb(192, 192, 255));
  SetLine(StartLine, 32, 0, 32, 88, Color::System(SystemColor::WindowBackground), 3);
  SetLine(GoalLine, 224, 0, 224, 88, kRed, 7);
  layOutShapes();
}

void Form1::layOutShapes() {
  for (const ShapeLayout& layout : kShapes) {
    // The template goes in just before shape 7, the table's last row, so eleven shapes lie behind
    // it and one in front.
    if (layout.index == kShapeBeforeCutMarkTemplate) {
      forms::Line& mark = Line1.add(Main.children(), "Line1", 0);
      SetLine(mark, 232, 8, 232, 80, kRed, 1);
      mark.setVisible(false);
    }
    forms::Shape& shape = ShapeChr.add(Main.children(), "ShapeChr", layout.index);
    shape.setKind(layout.kind);
    shape.setBox(layout.box);
    shape.setFillStyle(layout.filled ? FillStyle::Solid : FillStyle::Transparent);
    // Row 0 passes a default black here, which is never painted: its fill is transparent and its
    // back opaque, so the shape takes its back colour instead.
    shape.setFillColor(layout.fill);
    shape.setBorderStyle(layout.bordered ? BorderStyle::Solid : BorderStyle::None);
    shape.setBackStyle(layout.back);
    shape.setVisible(false);
  }
}

void Form1::layOutMenus() {
  for (forms::Menu* item : {&mnuGameStart, &mnuBar1, &mnuHiscore, &mnuBar3, &mnuEnd}) {
    mnuGame.add(*item);
  }
  for (forms::Menu* item : {&mnuHiscoreShow, &mnuBar2, &mnuHiscoreDelete}) mnuHiscore.add(*item);
  for (int i = 0; i < kVegetableCount; ++i) {
    const char* name = kVegetables[static_cast<std::size_t>(i)].name;
    // Item i stands for row i of kVegetables, and wireEvents passes the same number to the click
    // handler.
    mnuObject.add(mnuObjectSelect.add("mnuObjectSelect", name, forms::Key::None, i));
  }
  mnuObjectSelect(0).setChecked(true);
  mnuHelp.add(mnuHelpDocument);
  mnuHelp.add(mnuHelpOther);
  for (forms::Menu* top : {&mnuGame, &mnuObject, &mnuHelp}) Me.addMenu(*top);
}

void Form1::wireEvents() {
  // Setting the handler starts nothing: the timer ticks only once its interval is above 0. Like
  // the other handlers here, it captures this, so the form must stay at its address.
  Timer1.onTimer = [this] { Timer1_Timer(); };
  Main.onMouseMove = [this](int button, int shift, double x, double y) {
    Main_MouseMove(button, shift, x, y);
  };
  Main.onMouseDown = [this](int button, int shift, double x, double y) {
    Main_MouseDown(button, shift, x, y);
  };
  mnuGameStart.onClick = [this] { mnuGameStart_Click(); };
  mnuHiscoreShow.onClick = [this] { mnuHiscoreShow_Click(); };
  mnuHiscoreDelete.onClick = [this] { mnuHiscoreDelete_Click(); };
  mnuEnd.onClick = [this] { mnuEnd_Click(); };
  // The index is captured by value, as each handler runs long after the loop variable is gone.
  for (int i = 0; i < kVegetableCount; ++i)
    mnuObjectSelect(i).onClick = [this, i] { mnuObjectSelect_Click(i); };
  mnuHelpDocument.onClick = [this] { mnuHelpDocument_Click(); };
  mnuHelpOther.onClick = [this] { mnuHelpOther_Click(); };
}

void Form1::SoundPlay(const std::string& name) { cuePlayer_->play(name); }

}  // namespace game
