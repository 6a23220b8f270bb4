#pragma once

#include <string>
#include <vector>

#include "forms/style.h"

class QPainter;
class QWidget;

namespace forms {

class Drawable;

// What a window face or a picture box holds besides its child windows:
// labels, lines and shapes, painted back to front in their drawing order.
class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // The widget that paints this surface; `origin` is where the surface's
  // (0, 0) lies in the widget.
  void attach(QWidget* widget, int originX, int originY);
  void add(Drawable& item);
  void remove(Drawable& item);
  void bringToFront(Drawable& item);
  void paint(QPainter& painter) const;
  // Asks for the given area to be painted again, and nothing more.
  void invalidate(const Box& area) const;

  // Back to front.
  const std::vector<Drawable*>& items() const { return order_; }
  QWidget* widget() const { return widget_; }
  int originX() const { return originX_; }
  int originY() const { return originY_; }

 private:
  std::vector<Drawable*> order_;
  QWidget* widget_ = nullptr;
  int originX_ = 0, originY_ = 0;
};

class Drawable {
 public:
  Drawable(Surface& surface, std::string name, int index);
  Drawable(const Drawable&) = delete;
  Drawable& operator=(const Drawable&) = delete;
  virtual ~Drawable();

  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  bool Visible() const { return visible_; }
  void setVisible(bool visible);
  void ZOrderFront() { surface_.bringToFront(*this); }

  virtual void paint(QPainter& painter) const = 0;
  // The area the item may paint, in the pixels of its surface.
  virtual Box bounds() const = 0;

 protected:
  // Runs a change of the item's look, repainting where it was and where it
  // is: an item that hides leaves its place to what lies under it, and a
  // hidden item was and is nowhere.
  template <class Change>
  void change(Change&& apply) {
    const bool wasVisible = visible_;
    const Box was = bounds();
    apply();
    if (wasVisible) surface_.invalidate(was);
    if (visible_ && (!wasVisible || bounds() != was)) surface_.invalidate(bounds());
  }
  Surface& surface() const { return surface_; }
  // A member made at run time starts hidden; nobody assigned that.
  void startHidden() { visible_ = false; }

 private:
  Surface& surface_;
  std::string name_;
  int index_;
  bool visible_ = true;
};

}  // namespace forms
