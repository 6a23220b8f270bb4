#pragma once

#include <memory>
#include <string>

#include "forms/style.h"

class QWidget;

namespace forms {

class Form;

// A locked multi-line text box with both scroll bars whose lines never
// wrap: the user can scroll, select and copy, but not change the text.
class TextBox {
 public:
  TextBox(Form& form, std::string name);
  ~TextBox();
  TextBox(const TextBox&) = delete;
  TextBox& operator=(const TextBox&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Text() const { return text_; }
  // Line ends are CR LF in the text, as the box keeps it.
  void setText(std::string text);
  void setFont(const Font& font);
  // What a screen reader calls it.
  void setAccessibleName(const std::string& name);
  void Move(int left, int top, int width, int height);
  Box box() const;

  QWidget* widget() const;

 private:
  struct Widgets;
  std::string name_;
  std::string text_;
  std::unique_ptr<Widgets> widgets_;
};

}  // namespace forms
