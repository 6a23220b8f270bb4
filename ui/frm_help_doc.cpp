#include "ui/frm_help_doc.h"

#include <string_view>

#include "app/form1.h"
#include "forms/program.h"
#include "ui/help_text.h"

namespace {

constexpr int twipsPerPixel = 15;

// The frame the layout was drawn with: 60 twips at the sides and the
// bottom, 345 twips of caption bar and frame at the top.
constexpr int layoutSideFrameTwips = 60;
constexpr int layoutTopFrameTwips = 345;

// What the box leaves of the window's outer size.
constexpr int widthMarginTwips = 200;
constexpr int heightMarginTwips = 500;

// Twips to the nearest whole pixel. A whole number of twips never lies
// exactly half-way between two pixels (15 is odd), so no rule for ties is
// needed. Only used for positive values.
int pixelsFromTwips(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }

struct OuterSizeTwips {
  int width = 0, height = 0;
};

// Offscreen, or before a window manager has framed the window, the outer
// size is only the client area: the layout's frame stands in for the real one.
OuterSizeTwips outerSizeOf(const forms::Form& form) {
  OuterSizeTwips size{form.Width() * twipsPerPixel, form.Height() * twipsPerPixel};
  if (!form.FrameKnown()) {
    size.width += 2 * layoutSideFrameTwips;
    size.height += layoutTopFrameTwips + layoutSideFrameTwips;
  }
  return size;
}

// The bytes up to the last line ending: what a read error, or the end of what
// is read, leaves of whole lines.
std::string_view wholeLines(std::string_view bytes) {
  const std::size_t lastEnding = bytes.rfind('\r');
  return lastEnding == std::string_view::npos ? std::string_view{}
                                              : bytes.substr(0, lastEnding + 1);
}

}  // namespace

frmHelpDoc::frmHelpDoc(forms::Form& mainWindow) : mainWindow_(mainWindow) {
  Me.setCaption("Help");
  Me.setBorderStyle(forms::FormBorder::Sizable);
  Me.setClientSize(456, 271);
  Me.setBackColor(forms::Color::System(forms::SystemColor::ButtonFace));
  Me.setStartUpPosition(forms::StartUpPosition::CenterOwner, &mainWindow_);

  // IPAGothic, a Japanese Gothic face, stands in for "System".
  Text1.setFont({.family = "IPAGothic", .pointSize = 13.5});
  Text1.Move(0, 0, 161, 161);

  Me.onResize = [this] { Form_Resize(); };
  Me.onUnload = [this] { Form_Unload(); };
}

std::string HelpDocText(const forms::FileRead& file) {
  if (file.failure == forms::FileFailure::None && !file.cutShort) {
    return ui::HelpBoxText(file.bytes);
  }
  std::string text = ui::HelpBoxText(wholeLines(file.bytes));
  if (file.failure == forms::FileFailure::None) {
    return text + "（ファイルが大きすぎるため、ここから先は表示していません。）\r\n";
  }
  text += "ERROR!!\r\n";
  text += forms::FileFailureText(file.failure);
  return text;
}

// The whole text goes into the box at once: appending line by line would
// copy the text again for every line.
void frmHelpDoc::Form_Load() {
  Text1.setText(
      HelpDocText(forms::ReadFileStart(forms::ProgramFile("Readme-ｒ.txt"), kLargestHelpFile)));
}

// A window smaller than the margins (minimised, or dragged very small) would
// give the box no size: it keeps its last one until the window grows again.
void frmHelpDoc::Form_Resize() {
  const OuterSizeTwips outer = outerSizeOf(Me);
  const int widthTwips = outer.width - widthMarginTwips;
  const int heightTwips = outer.height - heightMarginTwips;
  if (widthTwips <= 0 || heightTwips <= 0) return;
  Text1.Move(0, 0, pixelsFromTwips(widthTwips), pixelsFromTwips(heightTwips));
}

void frmHelpDoc::Form_Unload() { mainWindow_.Show(); }

void Form1::mnuHelpDocument_Click() {
  SoundPlay("don");
  HelpDoc = std::make_unique<frmHelpDoc>(Me);
  HelpDoc->Me.onUnloaded = [this] { HelpDoc.reset(); };
  HelpDoc->Form_Load();
  HelpDoc->Me.Show();
  Me.Hide();
}
