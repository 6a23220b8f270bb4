/*
 * Draws a word-wrapped caption in a fixed box on a Surface. Setters edit their field inside the
 * base class's change(), and paint() reads those fields. A new caption also goes to the
 * accessibility code and the observer.
 */
#include "forms/label.h"

#include <QPainter>

#include "forms/accessibility.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

Label::Label(Surface& surface, std::string name, int index)
    : Drawable(surface, std::move(name), index), font_(ToQFont(Font{})) {}

// The copy takes the pattern's surface, name and look but its own index, and starts hidden.
Label::Label(const Label& pattern, int index)
    : Drawable(pattern.surface(), pattern.Name(), index),
      caption_(pattern.caption_),
      box_(pattern.box_),
      foreColor_(pattern.foreColor_),
      backColor_(pattern.backColor_),
      backStyle_(pattern.backStyle_),
      font_(pattern.font_),
      alignment_(pattern.alignment_) {
  startHidden();
}

Label::~Label() { ForgetLabel(*this); }

void Label::setCaption(std::string caption) {
  if (caption != caption_) {
    change([&] { caption_ = std::move(caption); });
    CaptionChanged(*this);
  }
  // Outside the test on purpose: setting "A" over "A" skips the change and CaptionChanged, yet the
  // observer still hears of it.
  CurrentObserver().captionSet(*this);
}

void Label::announce() { AnnounceCaption(*this, surface()); }

void Label::setBox(Box box) {
  change([&] { box_ = box; });
}
void Label::setForeColor(Color color) {
  change([&] { foreColor_ = color; });
}
void Label::setBackColor(Color color) {
  change([&] { backColor_ = color; });
}
void Label::setBackStyle(BackStyle style) {
  change([&] { backStyle_ = style; });
}
void Label::setFont(const Font& font) {
  change([&] { font_ = ToQFont(font); });
}
void Label::setAlignment(Alignment alignment) {
  change([&] { alignment_ = alignment; });
}

void Label::paint(QPainter& painter) const {
  const QRect box = ToQRect(box_);
  painter.save();
  // Intersecting keeps the update region FaceWidget has set as the clip; replacing it would let
  // the label paint outside that region.
  painter.setClipRect(box, Qt::IntersectClip);
  if (backStyle_ == BackStyle::Opaque) painter.fillRect(box, ToQColor(backColor_));
  painter.setPen(ToQColor(foreColor_));
  painter.setFont(font_);
  const int horizontal = alignment_ == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
  painter.drawText(box, horizontal | Qt::AlignTop | Qt::TextWordWrap, ToQString(caption_));
  painter.restore();
}

}  // namespace forms
