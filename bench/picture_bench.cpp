// From a press on the board to its mark on the screen, seen from outside:
// the real program under a private Xvfb, a press through XTest, and the X
// server's damage report of the board's column where the mark is drawn.
//
// Usage: bench_picture <game> <presses>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "measured_process.h"
#include "report.h"
#include "statistics.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double medianLimitMs = 2;
constexpr auto countdown = 4500ms;
// Presses left of the long green onion's goal line at x = 200, each on a
// column of its own, with time between them for the tick's repaints.
constexpr double firstPressX = 40, pressStep = 3, pressY = 44;
constexpr auto settle = 30ms;
constexpr auto noMarkAfter = 1s;
// The rows of the board a mark spans, in the client area.
constexpr int markTop = kBoardInsideY + 8, markHeight = 75;

int DamageEventBase(Display* display) {
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(display, &eventBase, &errorBase)) {
    throw std::runtime_error("the X server has no DAMAGE extension");
  }
  return eventBase;
}

// The mark's repaint spans its rows; the pointer's sprite, 32 pixels high,
// never does.
bool Covers(const XRectangle& area, int column, int top, int height) {
  return area.x <= column && column < area.x + area.width && area.y <= top + 2 &&
         top + height - 2 <= area.y + area.height;
}

// Waits for the next damage report of `column` in the mark's rows; the
// status label's repaints and the like are passed over.
Clock::time_point WaitForDamage(Display* display, int damageEvent, int column, int top) {
  const auto deadline = Clock::now() + noMarkAfter;
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (Covers(damage.area, column, top, markHeight)) return Clock::now();
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 5);
  }
  throw std::runtime_error("a press left no damage where its mark belongs");
}

void DropEvents(Display* display) {
  XSync(display, False);
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

std::vector<double> MeasurePresses(Display* display, Window window, int presses) {
  const int damageEvent = DamageEventBase(display);
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  const Rect board = InWindow(display, window, {kBoardInsideX, markTop, 0, markHeight});
  std::vector<double> milliseconds;
  for (int press = 0; press < presses; ++press) {
    const double x = firstPressX + press * pressStep;
    MoveOverBoard(display, window, x, pressY);
    std::this_thread::sleep_for(settle);
    DropEvents(display);
    const auto pressed = Clock::now();
    ClickLeft(display);
    const auto shown = WaitForDamage(display, damageEvent, board.x + static_cast<int>(x), board.y);
    milliseconds.push_back(std::chrono::duration<double, std::milli>(shown - pressed).count());
  }
  XDamageDestroy(display, damage);
  return milliseconds;
}

void Run(const std::string& game, int presses) {
  XvfbServer server(1024, 768, 24);
  XConnection x(server.display());
  MeasuredProcess program({game},
                          EnvironmentWith({"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb"}));
  const Window window = WaitForFirstFrame(x.get(), "Vorzen!!Tessavond", program, 20s).window;
  FocusWindow(x.get(), window);
  PressKey(x.get(), XK_F2);
  std::this_thread::sleep_for(countdown);
  const std::vector<double> milliseconds = MeasurePresses(x.get(), window, presses);
  RequestClose(x.get(), window);
  program.waitForEnd(10s);
  std::fprintf(stderr, "bench_picture:");
  for (const double each : milliseconds) std::fprintf(stderr, " %.3f", each);
  std::fprintf(stderr, " ms\n");
  const double median = Median(milliseconds);
  PrintRow({"press to picture, Xvfb damage of the mark (median of " + std::to_string(presses) + ")",
            Milliseconds(median), "<= 2 ms", VerdictOf(median <= medianLimitMs)});
}

}  // namespace

int main(int argc, char** argv) {
  return BenchMain(argc, argv, "<game> <presses>",
                   [](char** arguments) { Run(arguments[0], std::atoi(arguments[1])); });
}
