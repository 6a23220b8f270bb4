#pragma once

#include "forms/drawable.h"

namespace forms {

// A straight line of a given width, centred on its path from (X1, Y1) to
// (X2, Y2); the end point itself is not drawn.
class Line final : public Drawable {
 public:
  Line(Surface& surface, std::string name, int index = -1);
  Line(const Line& pattern, int index);

  double X1() const { return x1_; }
  void setX1(double x);
  void setY1(double y);
  void setX2(double x);
  void setY2(double y);
  void setBorderColor(Color color);
  void setBorderWidth(int width);

  void paint(QPainter& painter) const override;
  Box bounds() const override;

 private:
  void move(double& end, double value);

  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  Color color_ = Color::System(SystemColor::WindowText);
  int width_ = 1;
};

// Paints a line the way the layer does everywhere, also on a picture box's
// persistent surface, so that both fall on exactly the same pixels.
void PaintLine(QPainter& painter, double x1, double y1, double x2, double y2, int width,
               const Color& color);

}  // namespace forms
