#pragma once

#include "forms/command_button.h"
#include "forms/control_array.h"
#include "forms/form.h"
#include "forms/label.h"
#include "forms/line.h"

namespace ui {

// The About window: the game's title in layered letters, the credit line, a
// two-tone separator and an OK button. Nothing in it changes while it is
// shown; every opening builds it afresh.
class frmAbout {
 public:
  // Lays the window out; `mainWindow` is shown again whenever it closes.
  explicit frmAbout(forms::Form& mainWindow);

  forms::Form Me{"frmAbout"};
  forms::ControlArray<forms::Label> Label1;
  forms::Label Label2{Me.face(), "Label2"};
  forms::Line Line1{Me.face(), "Line1"};
  forms::Line Line2{Me.face(), "Line2"};
  forms::CommandButton Command1{Me, "Command1"};

  void Command1_Click();
  void Form_Unload();

 private:
  void layOutTitles();
  void layOutCredit();
  void layOutSeparator();
  void layOutButton();

  forms::Form& mainWindow_;
};

}  // namespace ui
