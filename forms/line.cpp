#include "forms/line.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

// The band a line of `width` centred on `at` covers: it starts at the
// device pixel under a one-pixel line's position, so that on a dense screen
// a position between two logical pixels keeps its half.
double BandStart(double at, int width, double ratio) {
  return std::floor((at - (width - 1) / 2.0) * ratio) / ratio;
}

}  // namespace

void PaintLine(QPainter& painter, double x1, double y1, double x2, double y2, int width,
               const Color& color) {
  const QColor qcolor = ToQColor(color);
  const double ratio = painter.device()->devicePixelRatioF();
  if (x1 == x2) {
    const double top = std::floor(std::min(y1, y2));
    const double bottom = std::floor(std::max(y1, y2));
    painter.fillRect(QRectF(BandStart(x1, width, ratio), top, width, bottom - top), qcolor);
  } else if (y1 == y2) {
    const double left = std::floor(std::min(x1, x2));
    const double right = std::floor(std::max(x1, x2));
    painter.fillRect(QRectF(left, BandStart(y1, width, ratio), right - left, width), qcolor);
  } else {
    painter.save();
    painter.setPen(QPen(qcolor, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    painter.restore();
  }
}

Line::Line(Surface& surface, std::string name, int index)
    : Drawable(surface, std::move(name), index) {}

Line::Line(const Line& pattern, int index)
    : Drawable(pattern.surface(), pattern.Name(), index),
      x1_(pattern.x1_),
      y1_(pattern.y1_),
      x2_(pattern.x2_),
      y2_(pattern.y2_),
      color_(pattern.color_),
      width_(pattern.width_) {
  startHidden();
}

void Line::move(double& end, double value) {
  change([&] { end = value; });
  CurrentObserver().lineMoved(*this);
}

void Line::setX1(double x) { move(x1_, x); }
void Line::setY1(double y) { move(y1_, y); }
void Line::setX2(double x) { move(x2_, x); }
void Line::setY2(double y) { move(y2_, y); }

void Line::setBorderColor(Color color) {
  change([&] { color_ = color; });
}
void Line::setBorderWidth(int width) {
  change([&] { width_ = width; });
}

void Line::paint(QPainter& painter) const {
  PaintLine(painter, x1_, y1_, x2_, y2_, width_, color_);
}

Box Line::bounds() const {
  // Generous by the pen's width, so a move repaints all it uncovers.
  const int left = static_cast<int>(std::floor(std::min(x1_, x2_))) - width_;
  const int top = static_cast<int>(std::floor(std::min(y1_, y2_))) - width_;
  const int right = static_cast<int>(std::ceil(std::max(x1_, x2_))) + width_;
  const int bottom = static_cast<int>(std::ceil(std::max(y1_, y2_))) + width_;
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace forms
