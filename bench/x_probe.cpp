/*
 * Finds a program's window on an X server, times its first painted frame and drives it by focus,
 * pointer and clicks. Client positions are counted from the window's bottom edge, so the menu
 * bar's height need not be known. Waits poll against a deadline and throw std::runtime_error when
 * it passes.
 */
#include "x_probe.h"

#include <X11/extensions/XTest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/xvfb/x_window.h"

namespace {

bool ShowsPaintedLabel(Display* display, Window window) {
  const Rect label = InWindow(display, window, kStatusLabel);
  const Picture picture = GrabArea(display, window, label);
  const Rect whole{0, 0, label.width, label.height};
  // The background must span the whole label and some text must be there, so a half-painted or
  // still empty label does not count.
  return BoundingBox(picture, whole, kLabelBackground) == whole &&
         BoundingBox(picture, whole, kLabelText).has_value();
}

void ExpectRunning(MeasuredProcess& program) {
  if (const auto ended = program.ended()) {
    throw std::runtime_error("the program ended (wait status " + std::to_string(ended->waitStatus) +
                             ") before its first frame");
  }
}

}  // namespace

Rect InWindow(Display* display, Window window, Rect inClient) {
  const Rect geometry = ScreenGeometry(display, window);
  // In a window 300 high the client area starts at 300 - 275 = 25, so the status label's top, 240,
  // lies at 265.
  return {inClient.x, geometry.height - kClientHeight + inClient.y, inClient.width,
          inClient.height};
}

FirstFrame WaitForFirstFrame(Display* display, std::string_view title, MeasuredProcess& program,
                             std::chrono::milliseconds timeout) {
  const auto deadline = program.started() + timeout;
  std::optional<Window> window;
  while (std::chrono::steady_clock::now() < deadline) {
    // Outside the try: its exception must end the wait, not pass for pixels that are not readable
    // yet.
    ExpectRunning(program);
    if (!window) window = FindViewableWindow(display, title);
    // A window can be mapped a moment before its pixels are readable.
    try {
      if (window && ShowsPaintedLabel(display, *window)) {
        return {*window, std::chrono::steady_clock::now()};
      }
    } catch (const std::runtime_error&) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  throw std::runtime_error("no painted window titled \"" + std::string(title) + "\" in time");
}

void FocusWindow(Display* display, Window window) {
  GiveFocus(display, window);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!HasFocus(display, window)) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("the window did not take the focus");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void MoveOverBoard(Display* display, Window window, double x, double y) {
  const Rect place = ScreenGeometry(display, window);
  MovePointer(display, place.x + kBoardInsideX + static_cast<int>(x),
              place.y + place.height - kClientHeight + kBoardInsideY + static_cast<int>(y));
}

void ClickLeft(Display* display) {
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  // Xlib buffers requests; without the flush the click could wait in this process.
  XFlush(display);
}
