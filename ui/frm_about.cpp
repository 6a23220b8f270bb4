#include "ui/frm_about.h"

#include "forms/accessibility.h"
#include "ui/title_label.h"

using forms::Alignment;
using forms::Color;

namespace ui {

namespace {

constexpr double kSmallTitlePixels = 24;  // 18 points
constexpr double kLargeTitlePixels = 48;  // 36 points

constexpr Color kYellow = Color::Rgb(255, 255, 0);

// A title of the Label1 family: its index there and how it looks.
struct IndexedTitle {
  int index;
  ui::TitleLayout look;
};

// Back to front: the red small title over a yellow copy 2 pixels higher,
// the blue large title over a yellow copy 3 pixels right and 2 lower.
constexpr IndexedTitle kTitles[] = {
    {0, {"Vorzen!!", {24, 0, 97, 33}, kYellow, kSmallTitlePixels, Alignment::Left}},
    {2, {"Tessavond", {3, 34, 313, 57}, kYellow, kLargeTitlePixels, Alignment::Center}},
    {3,
     {"Tessavond", {0, 32, 313, 57}, Color::Rgb(0, 0, 255), kLargeTitlePixels, Alignment::Center}},
    {1, {"Vorzen!!", {24, 2, 97, 33}, Color::Rgb(255, 0, 0), kSmallTitlePixels, Alignment::Left}},
};

void LayOutSeparatorLine(forms::Line& line, Color color, int width) {
  line.setX1(8);
  line.setY1(120);
  line.setX2(304);
  line.setY2(120);
  line.setBorderColor(color);
  line.setBorderWidth(width);
}

}  // namespace

frmAbout::frmAbout(forms::Form& mainWindow) : mainWindow_(mainWindow) {
  Me.setCaption("About");
  Me.setBorderStyle(forms::FormBorder::FixedSingle);
  Me.setClientSize(312, 168);
  Me.setBackColor(Color::Rgb(192, 255, 192));
  Me.setStartUpPosition(forms::StartUpPosition::CenterScreen);

  layOutTitles();
  layOutCredit();
  layOutSeparator();
  layOutButton();

  Me.onUnload = [this] { Form_Unload(); };
  // Its titles and credit are all it says: a reader speaks them as it opens.
  forms::AnnounceWhenActive(Me.face());
}

// The family's members are made only here, after the other members of the
// face, so these are brought in front of the titles again, in drawing order.
void frmAbout::layOutTitles() {
  for (const IndexedTitle& title : kTitles) {
    ui::LayOutTitle(Label1.add(Me.face(), "Label1", title.index), title.look);
  }
  Label2.ZOrderFront();
  Line1.ZOrderFront();
  Line2.ZOrderFront();
}

// The stand-in face sets "by Malbreck" wider than the box it was laid out
// for; slightly narrowed letters keep it on its one line.
void frmAbout::layOutCredit() {
  ui::LayOutTitle(Label2, {"by Malbreck",
                           {96, 80, 121, 33},
                           Color::Rgb(255, 0, 255),
                           kSmallTitlePixels,
                           Alignment::Left});
  Label2.setFont({.family = ui::kPGothic, .pixelSize = kSmallTitlePixels, .stretch = 87});
}

// The dark line over the wider bright one leaves a row of bright green along it.
void frmAbout::layOutSeparator() {
  LayOutSeparatorLine(Line1, Color::Rgb(0, 255, 0), 2);
  LayOutSeparatorLine(Line2, Color::Rgb(0, 128, 0), 1);
}

void frmAbout::layOutButton() {
  Command1.setCaption("OK");
  Command1.setBox({112, 128, 81, 25});
  Command1.setBackColor(Color::Rgb(128, 255, 128));
  Command1.onClick = [this] { Command1_Click(); };
}

void frmAbout::Command1_Click() {
  mainWindow_.Show();
  Me.Unload();
}

// Every way of closing comes here, also the unloading by OK; showing the
// visible main window and unloading a closing window again change nothing.
void frmAbout::Form_Unload() { Command1_Click(); }

}  // namespace ui
