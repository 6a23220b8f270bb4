/*
 * Turns each script line into words and carries them out on the live form as synthetic Qt input,
 * direct timer ticks or queued answers. run() reads a line, execute() picks the handler, and
 * settle() then lets Qt deliver what the command set off before the step is marked done. Handlers
 * return a text only for a bad line, which stops the run with status 2; something a user could not
 * do at that moment is printed as "unavailable" and the script goes on. Message boxes come back in
 * through answer(), which takes the replies that earlier "answer" commands queued.
 */
#include "tools/scenario/script.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <charconv>
#include <iostream>
#include <sstream>

#include "game/form1.h"
#include "tools/scenario/transcript.h"

namespace {

// Everything from '#' on is dropped; without one, find() gives npos and substr() keeps the whole
// line. "tick 3 # wait" gives "tick" and "3", and a blank or comment line gives no words, which
// run() must skip because execute() and Joined() read words[0].
std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The command as the transcript names it: its words, one space apart.
std::string Joined(const std::vector<std::string>& words) {
  std::string text = words[0];
  for (std::size_t i = 1; i < words.size(); ++i) text.append(" ").append(words[i]);
  return text;
}

// The number has to fill the whole word: "12.5" passes, while "12px" stops early at 'p' and is
// refused.
bool ParseNumber(const std::string& text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Hidden windows are found too, so a caller that needs a visible one has to test for it.
QWidget* WindowNamed(const std::string& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QString::fromStdString(name) && widget->isWindow()) return widget;
  }
  return nullptr;
}

// The menus a user can reach, by the name the script gives them.
const forms::Menu* FindMenu(const forms::Menu& menu, const std::string& name) {
  if (MenuName(menu) == name) return &menu;
  for (const forms::Menu* item : menu.items()) {
    if (const forms::Menu* found = FindMenu(*item, name)) return found;
  }
  return nullptr;
}

Qt::MouseButton ButtonNamed(const std::string& name) {
  if (name == "left") return Qt::LeftButton;
  if (name == "right") return Qt::RightButton;
  if (name == "middle") return Qt::MiddleButton;
  return Qt::NoButton;
}

}  // namespace

// A window just shown gets the focus as it would on a desktop, and windows
// taken down are gone. A window that never gets it would make every later
// key go astray, so that ends the run.
std::string Script::settle() {
  // processEvents() leaves deferred deletions alone, so they are sent separately; otherwise a
  // window already given up with deleteLater() could still be found by name.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (QApplication::activeWindow()) return {};
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // An open QMenu is a top-level widget as well, but a popup is not a window to activate. Only
    // the first window that qualifies is tried, and when none is visible there is nothing to wait
    // for and no error.
    if (window->isVisible() && window->isWindow() && !window->inherits("QMenu")) {
      window->activateWindow();
      if (QTest::qWaitForWindowActive(window, 1000)) return {};
      const QString name = window->objectName();
      return "the window " +
             (name.isEmpty() ? window->metaObject()->className() : name.toStdString()) +
             " did not become active within 1 s";
    }
  }
  return {};
}

int Script::run(std::istream& in) {
  int number = 0;
  // ended() is tested before getline(), so no further line is read once the program has ended.
  for (std::string line; !transcript_.ended() && std::getline(in, line);) {
    // Blank and comment lines count too, so the number in an error message matches the script as
    // an editor shows it.
    ++number;
    const auto words = WordsOf(line);
    if (words.empty()) continue;
    std::string error = execute(words);
    // Closes the command's own run of assignments before settle() delivers events, which could
    // otherwise add to the same run and be merged into its line.
    transcript_.flush();
    if (error.empty()) error = settle();
    transcript_.flush();
    if (!error.empty()) {
      std::cerr << "script line " << number << ": " << error << ": " << line << '\n';
      return 2;
    }
    // Each tick of a tick command has marked its own end.
    if (words[0] != "tick") transcript_.stepDone(Joined(words));
  }
  return 0;
}

// Replies are used up in the order they were queued, one for each Yes/No box. Other boxes get Ok
// and leave the queue as it is, so an "answer yes" given early waits for the next real question.
forms::MsgBoxResult Script::answer(const std::string& prompt, forms::MsgBoxStyle style) {
  if (style != forms::MsgBoxStyle::YesNoQuestion) {
    transcript_.line("msgbox " + Quoted(prompt));
    return forms::MsgBoxResult::Ok;
  }
  const bool yes = !answers_.empty() && answers_.front();
  if (!answers_.empty()) answers_.pop_front();
  transcript_.line("question " + Quoted(prompt) + (yes ? " yes" : " no"));
  return yes ? forms::MsgBoxResult::Yes : forms::MsgBoxResult::No;
}

std::string Script::execute(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  const std::size_t arguments = words.size() - 1;
  if (command == "menu" && arguments == 1) return menu(words[1]);
  if (command == "key" && arguments == 1) return key(words[1]);
  if (command == "tick" && arguments <= 1) {
    int count = 1;
    if (arguments == 1) {
      // "3x", "-1" and a count too large for int are all refused. "tick 0" is valid and prints
      // nothing, not even a done line, since run() leaves those to the loop below.
      const auto [end, error] =
          std::from_chars(words[1].data(), words[1].data() + words[1].size(), count);
      if (error != std::errc() || end != words[1].data() + words[1].size() || count < 0) {
        return "tick needs a count of 0 or more";
      }
    }
    for (int i = 0; i < count && !transcript_.ended(); ++i) {
      form_.Timer1.tick();
      // Settling after every tick gives each one's events their place before its own done line,
      // instead of piling up until the last tick.
      if (std::string error = settle(); !error.empty()) return error;
      transcript_.stepDone("tick");
    }
    return {};
  }
  if (command == "move" || command == "press" || command == "release") return mouse(words);
  if (command == "answer" && arguments == 1 && (words[1] == "yes" || words[1] == "no")) {
    answers_.push_back(words[1] == "yes");
    return {};
  }
  if (command == "close" || command == "resize" || command == "shot") return window(words);
  if (command == "click" && arguments == 1) return click(words[1]);
  return "unknown command or wrong arguments";
}

std::string Script::menu(const std::string& name) {
  const forms::Menu* found = nullptr;
  for (const forms::Menu* top : {&form_.mnuGame, &form_.mnuObject, &form_.mnuHelp}) {
    if (!found) found = FindMenu(*top, name);
  }
  if (!found) return "no menu item of that name";
  // A misspelt name is an error in the script, but a known item that is out of reach is a result
  // worth recording, so the run goes on.
  if (!found->available() || !form_.Me.Visible()) {
    transcript_.line("unavailable " + name);
    return {};
  }
  // An item with a submenu would only open it, so there is nothing to trigger.
  if (found->items().empty()) found->action()->trigger();
  return {};
}

std::string Script::key(const std::string& name) {
  static const std::pair<const char*, Qt::Key> keys[] = {
      {"F1", Qt::Key_F1},        {"F2", Qt::Key_F2},       {"F5", Qt::Key_F5},
      {"Enter", Qt::Key_Return}, {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape}};
  for (const auto& [keyName, code] : keys) {
    if (name != keyName) continue;
    // Keys go to the focused widget, or to the active window when no widget has the focus.
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target) {
      transcript_.line("unavailable " + name);
      return {};
    }
    QTest::keyClick(target, code);
    return {};
  }
  return "unknown key";
}

std::string Script::mouse(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  const std::size_t arguments = words.size() - 1;
  double x = 0, y = 0;
  const bool withButton = command == "press" && arguments == 3;
  // The count is tested first, so words[1] and words[2] are read only when they exist. A third
  // argument is accepted for "press" alone.
  if ((arguments != 2 && !withButton) || !ParseNumber(words[1], x) || !ParseNumber(words[2], y)) {
    return "needs X Y" + std::string(command == "press" ? " [left|right|middle]" : "");
  }
  const Qt::MouseButton button = withButton ? ButtonNamed(words[3]) : Qt::LeftButton;
  if (button == Qt::NoButton) return "unknown button";
  if (!form_.Me.Visible()) {
    transcript_.line("unavailable Main");
    return {};
  }
  QWidget* board = form_.Main.widget();
  // Board pixels lie inside the board's one-pixel frame.
  const QPointF local(x + 1, y + 1);
  const QPointF global = board->mapToGlobal(local);
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton changed = Qt::NoButton;
  if (command == "press") {
    type = QEvent::MouseButtonPress;
    changed = button;
    buttonsHeld_ |= button;
  } else if (command == "release") {
    type = QEvent::MouseButtonRelease;
    // A release names no button, so the lowest bit held is taken: with right (2) and middle (4)
    // down, 6 & -6 is 2, so right goes up and 4 stays held. With nothing held the result is 0, and
    // the event is sent as a left release.
    changed = static_cast<Qt::MouseButton>(buttonsHeld_ & -buttonsHeld_);
    buttonsHeld_ &= ~changed;
    if (changed == Qt::NoButton) changed = Qt::LeftButton;
  }
  // As Qt expects, the held buttons include the one just pressed, exclude the one just released,
  // and stay set during a move, which itself changes none. sendEvent() returns only after the
  // board has handled the event.
  QMouseEvent event(type, local, board->mapTo(board->window(), local), global, changed,
                    Qt::MouseButtons(buttonsHeld_), Qt::NoModifier);
  QApplication::sendEvent(board, &event);
  return {};
}

std::string Script::window(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  if (words.size() < 2) return "needs a window name";
  QWidget* target = WindowNamed(words[1]);
  if (command == "close" && words.size() == 2) {
    if (!target || !target->isVisible()) {
      transcript_.line("unavailable " + words[1]);
    } else {
      target->close();
    }
    return {};
  }
  if (command == "resize" && words.size() == 4) {
    double width = 0, height = 0;
    if (!ParseNumber(words[2], width) || !ParseNumber(words[3], height)) return "needs W H";
    if (!target) {
      transcript_.line("unavailable " + words[1]);
      return {};
    }
    // The script gives the outer size but resize() takes the inner one. With a frame adding 8 by
    // 30, "320 240" becomes 312 by 210; without a frame nothing is subtracted.
    const QSize frame = target->frameGeometry().size() - target->geometry().size();
    target->resize(static_cast<int>(width) - frame.width(),
                   static_cast<int>(height) - frame.height());
    return {};
  }
  if (command == "shot" && words.size() == 3) {
    if (!target) {
      transcript_.line("unavailable " + words[1]);
      return {};
    }
    if (!target->grab().save(QString::fromStdString(words[2]))) return "cannot save the picture";
    return {};
  }
  return "wrong arguments";
}

std::string Script::click(const std::string& name) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    // Only the first button of that name in each window is looked at; if it is hidden, the search
    // moves on to the next window.
    auto* button = window->findChild<QAbstractButton*>(QString::fromStdString(name));
    if (button && button->isVisible()) {
      QTest::mouseClick(button, Qt::LeftButton);
      return {};
    }
  }
  transcript_.line("unavailable " + name);
  return {};
}
