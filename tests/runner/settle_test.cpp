#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>

#include "tools/scenario/script.h"

// The runner gives a window the focus as a desktop would; a window that
// cannot take it stops the run, instead of every later key going astray.

namespace {

// The platform activates a window when it first shows it: a second window
// that takes the focus and goes again leaves the first one without it.
void ShowWithoutFocus(QWidget& window) {
  window.show();
  QWidget other;
  other.show();
  QApplication::processEvents();
  other.hide();
}

}  // namespace

TEST(Settle, GivesTheFocusToAWindowLeftWithoutIt) {
  QWidget window;
  ShowWithoutFocus(window);
  EXPECT_EQ(QApplication::activeWindow(), nullptr);
  EXPECT_EQ(Script::settle(), "");
  EXPECT_TRUE(window.isActiveWindow());
}

TEST(Settle, NamesAWindowThatNeverBecomesActive) {
  QWidget window;
  window.setObjectName("Unfocusable");
  window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  ShowWithoutFocus(window);
  EXPECT_EQ(Script::settle(), "the window Unfocusable did not become active within 1 s");
  EXPECT_FALSE(window.isActiveWindow());
}
