#pragma once

#include "forms/drawable.h"

namespace forms {

enum class ShapeKind { Rectangle, Oval, RoundedRectangle };
enum class FillStyle { Transparent, Solid };
enum class BorderStyle { None, Solid };

// A rectangle, the oval inscribed in its box, or a rounded rectangle. An
// opaque back paints the back colour inside the outline, a solid fill paints
// over it, and the one-pixel border runs along the outline inside the box.
class Shape final : public Drawable {
 public:
  Shape(Surface& surface, std::string name, int index = -1);

  void setKind(ShapeKind kind);
  void setBox(Box box);
  void setFillStyle(FillStyle style);
  void setFillColor(Color color);
  void setBorderStyle(BorderStyle style);
  void setBackStyle(BackStyle style);

  void paint(QPainter& painter) const override;
  Box bounds() const override { return box_; }

 private:
  ShapeKind kind_ = ShapeKind::Rectangle;
  Box box_;
  FillStyle fillStyle_ = FillStyle::Transparent;
  Color fillColor_ = Color::Rgb(0, 0, 0);
  BorderStyle borderStyle_ = BorderStyle::Solid;
  Color borderColor_ = Color::System(SystemColor::WindowText);
  BackStyle backStyle_ = BackStyle::Transparent;
  Color backColor_ = Color::System(SystemColor::WindowBackground);
};

}  // namespace forms
