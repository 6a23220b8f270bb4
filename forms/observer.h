#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace forms {

class Drawable;
class Form;
class Label;
class Line;
class Menu;
class PictureBox;
class TextBox;
class Timer;

// Sees every property the program assigns, in the order it assigns them.
// The game never looks at it; the scenario runner prints what it sees.
class Observer {
 public:
  virtual ~Observer() = default;
  virtual void captionSet(const Label&) {}
  virtual void intervalSet(const Timer&) {}
  virtual void enabledSet(const Menu&) {}
  virtual void checkedSet(const Menu&) {}
  virtual void cursorSet(const PictureBox&, const std::filesystem::path&) {}
  virtual void visibleSet(const Drawable&) {}
  virtual void lineMoved(const Line&) {}
  virtual void textSet(const TextBox&) {}
  virtual void shown(const Form&) {}
  virtual void hidden(const Form&) {}
  virtual void unloaded(const Form&) {}
  virtual void fileSaved(const std::filesystem::path&, std::string_view) {}
  virtual void programEnded() {}
  // A program variable the transcript follows, such as the game state.
  virtual void variableSet(std::string_view, long long) {}
};

// Null in the game: every notification then goes to a do-nothing observer.
void SetObserver(Observer* observer);
Observer& CurrentObserver();

}  // namespace forms
