#include "ui/frm_help_doc.h"

#include <string_view>

#include "forms/program.h"
#include "rules/help_text.h"
#include "rules/whole_lines.h"

namespace ui {

namespace {

constexpr int kTwipsPerPixel = 15;

// The frame the layout was drawn with: 60 twips at the sides and the
// bottom, 345 twips of caption bar and frame at the top.
constexpr int kLayoutSideFrameTwips = 60;
constexpr int kLayoutTopFrameTwips = 345;

// What the box leaves of the window's outer size.
constexpr int kWidthMarginTwips = 200;
constexpr int kHeightMarginTwips = 500;

// Twips to the nearest whole pixel. A whole number of twips never lies
// exactly half-way between two pixels (15 is odd), so no rule for ties is
// needed. Only used for positive values.
int PixelsFromTwips(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

struct OuterSizeTwips {
  int width = 0, height = 0;
};

// Offscreen, or before a window manager has framed the window, the outer
// size is only the client area: the layout's frame stands in for the real one.
OuterSizeTwips OuterSizeOf(const forms::Form& form) {
  OuterSizeTwips size{form.Width() * kTwipsPerPixel, form.Height() * kTwipsPerPixel};
  if (!form.frameKnown()) {
    size.width += 2 * kLayoutSideFrameTwips;
    size.height += kLayoutTopFrameTwips + kLayoutSideFrameTwips;
  }
  return size;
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
  Text1.setAccessibleName("説明");

  Me.onResize = [this] { Form_Resize(); };
  Me.onUnload = [this] { Form_Unload(); };
}

std::string HelpDocText(const platform::FileRead& file) {
  if (file.failure == platform::FileFailure::None && !file.cutShort) {
    return rules::HelpBoxText(file.bytes);
  }
  std::string text = rules::HelpBoxText(rules::WholeLines(file.bytes, rules::kHelpLineEnds));
  if (file.failure == platform::FileFailure::None) {
    text += "（ファイルが大きすぎるため、ここから先は表示していません。）\r\n";
    return text;
  }
  text += "ERROR!!\r\n";
  text += platform::FileFailureText(file.failure);
  return text;
}

// The whole text goes into the box at once: appending line by line would
// copy the text again for every line.
void frmHelpDoc::Form_Load() {
  Text1.setText(
      HelpDocText(platform::ReadFileStart(forms::ProgramFile("Readme-ｒ.txt"), kLargestHelpFile)));
}

// A window smaller than the margins (minimised, or dragged very small) would
// give the box no size: it keeps its last one until the window grows again.
void frmHelpDoc::Form_Resize() {
  const OuterSizeTwips outer = OuterSizeOf(Me);
  const int widthTwips = outer.width - kWidthMarginTwips;
  const int heightTwips = outer.height - kHeightMarginTwips;
  if (widthTwips <= 0 || heightTwips <= 0) return;
  Text1.Move(0, 0, PixelsFromTwips(widthTwips), PixelsFromTwips(heightTwips));
}

void frmHelpDoc::Form_Unload() { mainWindow_.Show(); }

}  // namespace ui
