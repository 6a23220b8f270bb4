// The Help menu: the help window and the About window, each shown in place
// of the main window until it closes.

#include "game/form1.h"
#include "ui/frm_about.h"
#include "ui/frm_help_doc.h"

namespace game {

void Form1::mnuHelpDocument_Click() {
  SoundPlay("don");
  HelpDoc = std::make_unique<ui::frmHelpDoc>(Me);
  HelpDoc->Me.onUnloaded = [this] { HelpDoc.reset(); };
  HelpDoc->Form_Load();
  HelpDoc->Me.Show();
  Me.Hide();
}

void Form1::mnuHelpOther_Click() {
  SoundPlay("don");
  About = std::make_unique<ui::frmAbout>(Me);
  About->Me.onUnloaded = [this] { About.reset(); };
  About->Me.Show();
  About->Command1.SetFocus();
  Me.Hide();
}

}  // namespace game
