#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "forms/drawable.h"

class QWidget;

namespace forms {

class Form;

// Mouse buttons and shift keys as the mouse events report them.
enum MouseButton { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
enum ShiftKey { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// A child window with a flat one-pixel frame and a persistent drawing
// surface: what is drawn on it stays and is repainted from it, under the
// box's own lines and shapes. Coordinates are pixels inside the frame,
// fractional, from its top-left corner.
class PictureBox {
 public:
  PictureBox(Form& form, std::string name);
  ~PictureBox();
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;

  const std::string& Name() const { return name_; }
  Surface& children() { return children_; }

  // Position and outer size, frame included, in the form's client pixels.
  void setBox(Box outer);
  void setBackColor(Color color);
  // What a screen reader calls it.
  void setAccessibleName(const std::string& name);
  // Tells a screen reader `text` at once, of the box.
  void announce(const std::string& text);
  double Width() const;
  double Height() const;
  double ScaleWidth() const;

  // Draws a one-pixel line on the persistent surface.
  void Line(double x1, double y1, double x2, double y2, Color color);

  // The pointer shown over the box, from a Windows cursor file. A file that
  // is missing or cannot be read keeps the cursor set before.
  void setMouseIcon(const std::filesystem::path& cursorFile);

  std::function<void(int button, int shift, double x, double y)> onMouseMove;
  std::function<void(int button, int shift, double x, double y)> onMouseDown;

  QWidget* widget() const;

 private:
  struct Widgets;
  std::string name_;
  Surface children_;
  std::unique_ptr<Widgets> widgets_;
};

}  // namespace forms
