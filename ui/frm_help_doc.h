#pragma once

#include <cstddef>
#include <string>

#include "forms/form.h"
#include "forms/text_box.h"
#include "platform/file_io.h"

namespace ui {

// The help window: the help file of the program's directory in a locked,
// scrolling text box that follows the window's size. It is built afresh,
// and the file read again, at every opening.
class frmHelpDoc {
 public:
  // Lays the window out; it is first shown centred on `mainWindow`, which
  // it shows again when it closes.
  explicit frmHelpDoc(forms::Form& mainWindow);

  forms::Form Me{"frmHelpDoc"};
  forms::TextBox Text1{Me, "Text1"};

  void Form_Load();
  void Form_Resize();
  void Form_Unload();

 private:
  forms::Form& mainWindow_;
};

// No help file is this long (the one shipped is 3 KiB); a longer one is
// shown up to here. A box of this much text holds some 80 MiB, with a line
// of its own for every 31 bytes.
inline constexpr std::size_t kLargestHelpFile = std::size_t{8} << 20;

// The box's text for what reading the help file gave: every line read, each
// followed by CR LF; after a failure "ERROR!!", CR LF and the failure's
// message; after the first kLargestHelpFile bytes of a longer file a line
// saying the rest is not shown. A line cut short by a read error or by the
// end of what was read was never read whole and is left out.
std::string HelpDocText(const platform::FileRead& file);

}  // namespace ui
