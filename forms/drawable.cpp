#include "forms/drawable.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "forms/accessibility.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

void Surface::attach(QWidget* widget, int originX, int originY) {
  widget_ = widget;
  originX_ = originX;
  originY_ = originY;
  ExposeSurface(*widget, *this);
}

void Surface::add(Drawable& item) { order_.push_back(&item); }

void Surface::remove(Drawable& item) { std::erase(order_, &item); }

void Surface::bringToFront(Drawable& item) {
  remove(item);
  add(item);
  if (item.Visible()) invalidate(item.bounds());
}

void Surface::paint(QPainter& painter) const {
  painter.save();
  painter.translate(originX_, originY_);
  // An item outside the area being repainted is skipped: the clip would hide
  // it, but a label would still lay its text out (more than the rest of a
  // tick's repaint of the status label costs), and a press would fill every
  // mark on the board again.
  const std::optional<QRectF> repainted =
      painter.hasClipping() ? std::optional(painter.clipBoundingRect()) : std::nullopt;
  for (const Drawable* item : order_) {
    if (!item->Visible()) continue;
    if (repainted && !repainted->intersects(ToQRect(item->bounds()))) continue;
    item->paint(painter);
  }
  painter.restore();
}

void Surface::invalidate(const Box& area) const {
  if (!widget_ || area.width <= 0 || area.height <= 0) return;
  widget_->update(area.left + originX_, area.top + originY_, area.width, area.height);
}

Drawable::Drawable(Surface& surface, std::string name, int index)
    : surface_(surface), name_(std::move(name)), index_(index) {
  surface_.add(*this);
}

Drawable::~Drawable() { surface_.remove(*this); }

void Drawable::setVisible(bool visible) {
  if (visible != visible_) change([&] { visible_ = visible; });
  CurrentObserver().visibleSet(*this);
}

}  // namespace forms
