#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/style.h"

class QWidget;

namespace forms {

class Form;

// A push button in graphical style: its face is painted in its own colour.
// Enter and Space press it while it has the focus.
class CommandButton {
 public:
  CommandButton(Form& form, std::string name);
  ~CommandButton();
  CommandButton(const CommandButton&) = delete;
  CommandButton& operator=(const CommandButton&) = delete;

  const std::string& Name() const { return name_; }
  void setCaption(const std::string& caption);
  void setBox(Box box);
  void setBackColor(Color color);
  void SetFocus();

  // The Click event.
  std::function<void()> onClick;

  QWidget* widget() const;

 private:
  struct Widgets;
  std::string name_;
  std::unique_ptr<Widgets> widgets_;
};

}  // namespace forms
