#pragma once

#include "forms/label.h"

namespace ui {

// IPAPGothic stands in for "ＭＳ Ｐゴシック", a proportional Gothic face that shows Japanese.
inline constexpr const char* kPGothic = "IPAPGothic";

struct TitleLayout {
  const char* text;
  forms::Box box;
  forms::Color color;
  double pixelSize;
  forms::Alignment alignment;
};

// One label of a layered title: its text in the Gothic face over a
// transparent back, so that the window and the labels behind show through.
void LayOutTitle(forms::Label& label, const TitleLayout& layout);

}  // namespace ui
