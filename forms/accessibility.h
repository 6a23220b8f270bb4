#pragma once

#include <string>

class QWidget;

namespace forms {

class Label;
class Surface;

// What assistive technology (a screen reader, through the platform's
// accessibility bridge) learns of what the windows paint themselves. Nothing
// is made and nothing is sent until a reader is there and asks.

// The widget's visible labels become static texts among its children, named
// by their captions, in reading order (top to bottom, then left to right). A
// caption drawn again at the front, as the layered titles are, is read once.
// The first call also keeps every window that is not shown out of readers'
// sight, as it is out of the player's.
void ExposeSurface(QWidget& widget, const Surface& surface);

// The label's caption changed: a reader that shows it learns the new name.
void CaptionChanged(const Label& label);

// Shows the label's caption anew as a notification beside it, which screen
// readers speak at once; it leaves when the caption changes.
void AnnounceCaption(const Label& label, const Surface& surface);

// The label goes: so does what readers knew of it.
void ForgetLabel(const Label& label);

// Shows `text` as a notification beside a widget that paints a surface, for
// what changes there without a caption to say it (the picture on a board);
// it leaves at the widget's next announcement.
void Announce(QWidget& widget, const std::string& text);

// Once the window of `face` has the keyboard, its labels are announced in
// reading order: a reader then speaks what the window shows, not only the
// control that has the focus.
void AnnounceWhenActive(const Surface& face);

}  // namespace forms
