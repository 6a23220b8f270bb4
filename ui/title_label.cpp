/*
 * Applies one layout to an existing label; a later call with another layout restyles the same
 * label.
 */
#include "ui/title_label.h"

namespace ui {

void LayOutTitle(forms::Label& label, const TitleLayout& layout) {
  label.setCaption(layout.text);
  label.setBox(layout.box);
  label.setForeColor(layout.color);
  label.setBackStyle(forms::BackStyle::Transparent);
  label.setFont({kPGothic, layout.pixelSize, false});
  label.setAlignment(layout.alignment);
}

}  // namespace ui
