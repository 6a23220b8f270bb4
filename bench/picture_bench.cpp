// From a press on the board to its mark on the screen, seen from outside:
// the real program under a private Xvfb, a press through XTest, and the X
// server's damage report of the board's column where the mark is drawn.
// Then the same game once more with a private PulseAudio stopped (SIGSTOP)
// before its first cue, as a server that hangs would be: F2 to the status
// label's repaint, and each press to its mark; the longest of them against
// the longest with no server.
//
// Usage: bench_picture <game> <presses>

// The sound server brings the test helpers, Qt among them, which must come
// before Xlib's macros (Status, Bool).
#include "tests/xvfb/sound_server.h"

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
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
// A frame at 60 Hz.
constexpr double kFrame = 1000.0 / 60;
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

// Waits for the next damage report that `wanted` takes; any other repaint is
// passed over. `missing` names what never came.
template <class Wanted>
Clock::time_point WaitForDamage(Display* display, int damageEvent, Wanted wanted,
                                const char* missing) {
  const auto deadline = Clock::now() + noMarkAfter;
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damageEvent + XDamageNotify) continue;
      if (wanted(reinterpret_cast<const XDamageNotifyEvent&>(event).area)) return Clock::now();
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, 5);
  }
  throw std::runtime_error(missing);
}

// The next damage of `column` in the mark's rows.
Clock::time_point WaitForMarkDamage(Display* display, int damageEvent, int column, int top) {
  return WaitForDamage(
      display, damageEvent,
      [&](const XRectangle& area) { return Covers(area, column, top, markHeight); },
      "a press left no damage where its mark belongs");
}

// The next damage that reaches into the status label's `area`.
Clock::time_point WaitForLabelDamage(Display* display, int damageEvent, Rect area) {
  return WaitForDamage(
      display, damageEvent,
      [&](const XRectangle& damaged) {
        return damaged.x < area.x + area.width && area.x < damaged.x + damaged.width &&
               damaged.y < area.y + area.height && area.y < damaged.y + damaged.height;
      },
      "F2 left no damage on the status label");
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
    const auto shown =
        WaitForMarkDamage(display, damageEvent, board.x + static_cast<int>(x), board.y);
    milliseconds.push_back(std::chrono::duration<double, std::milli>(shown - pressed).count());
  }
  XDamageDestroy(display, damage);
  return milliseconds;
}

// F2 to the status label's repaint ("Are you ready?").
double MeasureStart(Display* display, Window window) {
  const int damageEvent = DamageEventBase(display);
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  DropEvents(display);
  const auto pressed = Clock::now();
  PressKey(display, XK_F2);
  const auto shown =
      WaitForLabelDamage(display, damageEvent, InWindow(display, window, kStatusLabel));
  XDamageDestroy(display, damage);
  return std::chrono::duration<double, std::milli>(shown - pressed).count();
}

// F2 and `presses` presses on the board, each to its picture.
std::vector<double> PlayMeasured(const std::string& game, const std::vector<std::string>& set,
                                 int presses) {
  XvfbServer server(1024, 768, 24);
  XConnection x(server.display());
  std::vector<std::string> variables{"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb"};
  variables.insert(variables.end(), set.begin(), set.end());
  std::vector<std::string> environment = EnvironmentWith(variables);
  // An empty SDL_AUDIODRIVER is no driver chosen, as on a player's desktop.
  MeasuredProcess program({game}, environment);
  const Window window = WaitForFirstFrame(x.get(), "Vorzen!!Tessavond", program, 20s).window;
  FocusWindow(x.get(), window);
  std::vector<double> milliseconds{MeasureStart(x.get(), window)};
  std::this_thread::sleep_for(countdown);
  const std::vector<double> cuts = MeasurePresses(x.get(), window, presses);
  milliseconds.insert(milliseconds.end(), cuts.begin(), cuts.end());
  RequestClose(x.get(), window);
  program.waitForEnd(10s);
  return milliseconds;
}

void PrintEach(const char* what, const std::vector<double>& milliseconds) {
  std::fprintf(stderr, "bench_picture, %s:", what);
  for (const double each : milliseconds) std::fprintf(stderr, " %.3f", each);
  std::fprintf(stderr, " ms\n");
}

void Run(const std::string& game, int presses) {
  const std::vector<double> withDummy = PlayMeasured(game, {}, presses);
  PrintEach("F2, then each press", withDummy);
  const std::vector<double> pressed(withDummy.begin() + 1, withDummy.end());
  const double median = Median(pressed);
  PrintRow({"press to picture, Xvfb damage of the mark (median of " + std::to_string(presses) + ")",
            Milliseconds(median), "<= 2 ms", VerdictOf(median <= medianLimitMs)});

  const UnprivilegedRun user;
  SoundServer sound(user);
  sound.stop();
  // Only the way to the server: the game keeps the runtime folder it has.
  std::vector<std::string> client = sound.clientEnvironment();
  std::erase_if(
      client, [](const std::string& variable) { return variable.rfind("PULSE_SERVER=", 0) != 0; });
  client.insert(client.end(), {"PULSE_COOKIE=" + sound.cookie().string(), "SDL_AUDIODRIVER="});
  const std::vector<double> withStopped = PlayMeasured(game, client, presses);
  sound.resume();
  PrintEach("server stopped: F2, then each press", withStopped);
  const double longest = *std::max_element(withStopped.begin(), withStopped.end());
  const double longestAlone = *std::max_element(withDummy.begin(), withDummy.end());
  PrintRow({"F2 and " + std::to_string(presses) +
                " presses to picture, PulseAudio stopped (SIGSTOP): the longest",
            Milliseconds(longest),
            "<= " + Milliseconds(longestAlone + kFrame) + " (the longest without a server, " +
                Milliseconds(longestAlone) + ", + a frame)",
            VerdictOf(longest <= longestAlone + kFrame)});
}

}  // namespace

int main(int argc, char** argv) {
  return BenchMain(argc, argv, "<game> <presses>",
                   [](char** arguments) { Run(arguments[0], std::atoi(arguments[1])); });
}
