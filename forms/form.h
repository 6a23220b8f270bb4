#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/drawable.h"

class QWidget;

namespace forms {

class Menu;

enum class FormBorder { FixedSingle, Sizable };
enum class StartUpPosition { CenterScreen, CenterOwner };

// A top-level window: a face that holds labels and lines, child windows
// above them, and an optional menu bar. The client area is the face below
// the menu bar. A window without an Unload handler is the program's own:
// closing it ends the program.
class Form {
 public:
  explicit Form(std::string name);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  Surface& face() { return face_; }

  void setCaption(const std::string& caption);
  void setClientSize(int width, int height);
  void setBorderStyle(FormBorder border);
  void setBackColor(Color color);
  void setStartUpPosition(StartUpPosition position, const Form* owner = nullptr);
  void addMenu(Menu& top);

  void Show();
  void Hide();
  bool Visible() const;
  // Raises the Unload event once, then takes the window down; a second
  // Unload while it goes changes nothing.
  void Unload();
  // Repaints the window at once.
  void Refresh();

  // Outer size, frame and caption bar included, in pixels.
  int Width() const;
  int Height() const;
  // Whether the window system has told us the frame (not so offscreen).
  bool frameKnown() const;

  std::function<void()> onResize;
  std::function<void()> onUnload;
  // Runs once the window is gone, outside any of its events: the owner may
  // destroy the Form then.
  std::function<void()> onUnloaded;

  QWidget* window() const;
  // The face: parent of the child windows, in client-area pixels.
  QWidget* client() const;

 private:
  struct Widgets;
  void placeOnFirstShow();
  void standWhereHidden();
  void standWhereHiddenAgain();
  void applySize();

  std::string name_;
  Surface face_;
  std::unique_ptr<Widgets> widgets_;
  int clientWidth_ = 0, clientHeight_ = 0;
  FormBorder border_ = FormBorder::Sizable;
  StartUpPosition startUpPosition_ = StartUpPosition::CenterScreen;
  const Form* owner_ = nullptr;
  bool shownBefore_ = false;
  bool centreFrame_ = false;
  bool unloading_ = false;
};

}  // namespace forms
