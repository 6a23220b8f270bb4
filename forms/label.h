#pragma once

#include <QFont>
#include <string>

#include "forms/drawable.h"

namespace forms {

// Text inside a fixed box: wrapped onto further lines when wider than the
// box, cut off below it.
class Label final : public Drawable {
 public:
  Label(Surface& surface, std::string name, int index = -1);
  Label(const Label& pattern, int index);
  ~Label() override;

  const std::string& Caption() const { return caption_; }
  void setCaption(std::string caption);
  // Tells a screen reader the caption shown now, to be spoken at once.
  void announce();

  void setBox(Box box);
  void setForeColor(Color color);
  void setBackColor(Color color);
  void setBackStyle(BackStyle style);
  void setFont(const Font& font);
  void setAlignment(Alignment alignment);

  void paint(QPainter& painter) const override;
  Box bounds() const override { return box_; }

 private:
  std::string caption_;
  Box box_;
  Color foreColor_ = Color::System(SystemColor::WindowText);
  Color backColor_ = Color::System(SystemColor::ButtonFace);
  BackStyle backStyle_ = BackStyle::Opaque;
  // Made when set, not at every paint.
  QFont font_;
  Alignment alignment_ = Alignment::Left;
};

}  // namespace forms
