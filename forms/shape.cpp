#include "forms/shape.h"

#include <QPainter>
#include <algorithm>

#include "forms/qt_support.h"

namespace forms {

namespace {

// Qt's aliased one-pixel pen fills the pixels right of and below its path,
// but a pen wider than one device pixel is centred on it: on a high-density
// screen the path moves to the middle of the border's pixels, so the border
// covers the same logical pixels as at ratio 1.
double PenOffset(const QPainter& painter) {
  return painter.device()->devicePixelRatioF() > 1 ? 0.5 : 0;
}

}  // namespace

Shape::Shape(Surface& surface, std::string name, int index)
    : Drawable(surface, std::move(name), index) {}

void Shape::setKind(ShapeKind kind) {
  change([&] { kind_ = kind; });
}
void Shape::setBox(Box box) {
  change([&] { box_ = box; });
}
void Shape::setFillStyle(FillStyle style) {
  change([&] { fillStyle_ = style; });
}
void Shape::setFillColor(Color color) {
  change([&] { fillColor_ = color; });
}
void Shape::setBorderStyle(BorderStyle style) {
  change([&] { borderStyle_ = style; });
}
void Shape::setBackStyle(BackStyle style) {
  change([&] { backStyle_ = style; });
}

void Shape::paint(QPainter& painter) const {
  // The fill covers the back wherever both are painted, so one brush does.
  QBrush brush(Qt::NoBrush);
  if (fillStyle_ == FillStyle::Solid) {
    brush = QBrush(ToQColor(fillColor_));
  } else if (backStyle_ == BackStyle::Opaque) {
    brush = QBrush(ToQColor(backColor_));
  }
  const bool bordered = borderStyle_ == BorderStyle::Solid;
  // A one-pixel pen on a box one smaller stays inside the box; without a
  // pen the brush alone covers the whole box.
  QRectF outline = ToQRect(box_);
  if (bordered) {
    const double offset = PenOffset(painter);
    outline = QRectF(ToQRect(box_).adjusted(0, 0, -1, -1)).translated(offset, offset);
  }

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(bordered ? QPen(ToQColor(borderColor_), 1) : QPen(Qt::NoPen));
  painter.setBrush(brush);
  switch (kind_) {
    case ShapeKind::Rectangle: painter.drawRect(outline); break;
    case ShapeKind::Oval: painter.drawEllipse(outline); break;
    case ShapeKind::RoundedRectangle: {
      const double radius = std::min(box_.width, box_.height) / 4.0;
      painter.drawRoundedRect(outline, radius, radius);
      break;
    }
  }
  painter.restore();
}

}  // namespace forms
