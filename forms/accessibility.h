#pragma once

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

}  // namespace forms
