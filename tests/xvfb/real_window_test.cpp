// Starts the built game in a private X server, as a player would on a
// desktop with no window manager, or with the one that
// TESSAVOND_TEST_WINDOW_MANAGER names: waits for its window, checks where it
// stands and that the status label is painted, starts a game with F2, keeps
// a screenshot and closes the window with the close-box message.
//
// Usage: tessavond_real_window <program> <screenshot.png>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "child_process.h"
#include "picture.h"
#include "png_file.h"
#include "poll_until.h"
#include "tests/support/temporary_folder.h"
#include "window_manager.h"
#include "x_connection.h"
#include "x_window.h"
#include "xvfb_server.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1024, kScreenHeight = 768, kScreenDepth = 24;
constexpr std::string_view kWindowTitle = "Vorzen!!Tessavond";
constexpr int kClientWidth = 324, kClientHeight = 275;
constexpr Rect kLabelInClient{24, 240, 273, 25};
constexpr Rgb kLabelBackground{69, 69, 69};
constexpr Rgb kLabelText{255, 255, 255};
// Centring divides odd sizes; allow for the rounding.
constexpr double kCentreTolerance = 2;
// CTest's SKIP_RETURN_CODE.
constexpr int kSkipped = 77;

void Say(const std::string& line) { std::printf("real_window: %s\n", line.c_str()); }

void ReportFailure(const char* why) {
  std::printf("real_window: FAILED: %s\n0 passed, 1 failed\n", why);
}

// A broken connection cannot be mended and Xlib lets no handler return, so
// the guards on the stack never run: the children die with the test by their
// death signal, and the result line must still come out.
int ReportLostServer(Display*) {
  ReportFailure("the connection to the X server broke");
  std::exit(1);
}

std::string Describe(Rect r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) +
         "," + std::to_string(r.y);
}

std::vector<std::string> ProgramEnvironment(const std::string& display) {
  std::vector<std::string> environment = CurrentEnvironmentWithout(
      {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SDL_AUDIODRIVER"});
  environment.push_back("DISPLAY=" + display);
  environment.emplace_back("QT_QPA_PLATFORM=xcb");
  environment.emplace_back("SDL_AUDIODRIVER=dummy");
  return environment;
}

// Nothing can succeed once the program has gone, so say so at once.
void ExpectRunning(ChildProcess& program) {
  if (const auto status = program.exitStatus()) {
    throw std::runtime_error("the program " + DescribeWaitStatus(*status) + " while it should run");
  }
}

Window WaitForWindow(Display* display, ChildProcess& program) {
  std::optional<Window> window;
  const bool found = PollUntil(20s, [&] {
    ExpectRunning(program);
    window = FindViewableWindow(display, kWindowTitle);
    return window.has_value();
  });
  if (!found)
    throw std::runtime_error("no window titled \"" + std::string(kWindowTitle) + "\" within 20 s");
  return *window;
}

// What a window manager's frame adds to the window's width and height.
std::pair<int, int> Decoration(Display* display, Window window) {
  const Rect frame = ScreenGeometry(display, TopLevelAncestor(display, window));
  const Rect inside = ScreenGeometry(display, window);
  return {frame.width - inside.width, frame.height - inside.height};
}

// The program centres the window's frame, so the bare window inside it may
// stand off the centre by up to the frame's own size.
void ExpectCentred(Rect placement, std::pair<int, int> decoration) {
  const double offsetX = placement.x + placement.width / 2.0 - kScreenWidth / 2.0;
  const double offsetY = placement.y + placement.height / 2.0 - kScreenHeight / 2.0;
  if (std::abs(offsetX) > kCentreTolerance + decoration.first ||
      std::abs(offsetY) > kCentreTolerance + decoration.second) {
    throw std::runtime_error("the window (" + Describe(placement) + ") is not centred on the " +
                             std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) +
                             " screen");
  }
}

// The client area fills the window below the menu bar.
Rect ClientArea(Rect placement) {
  if (placement.width != kClientWidth || placement.height <= kClientHeight) {
    throw std::runtime_error("the window is " + Describe(placement) + "; its client area must be " +
                             std::to_string(kClientWidth) + "x" + std::to_string(kClientHeight) +
                             " below a menu bar");
  }
  return {0, placement.height - kClientHeight, kClientWidth, kClientHeight};
}

bool Shows(const Picture& picture, Rect area, Rgb colour) {
  return BoundingBox(picture, area, colour).has_value();
}

// The label is painted once its background covers exactly its box in the
// client area and its text shows on it.
Picture WaitForPaintedLabel(Display* display, Window window, ChildProcess& program, Rect client,
                            Rect label) {
  Picture picture;
  std::optional<Rect> background;
  const bool painted = PollUntil(10s, [&] {
    ExpectRunning(program);
    picture = Grab(display, window);
    background = BoundingBox(picture, client, kLabelBackground);
    return background == label && Shows(picture, label, kLabelText);
  });
  if (!painted) {
    throw std::runtime_error("the status label should be " + Describe(label) +
                             " with white text; " +
                             (background ? "RGB(69,69,69) covers " + Describe(*background)
                                         : std::string("no RGB(69,69,69) in the client area")));
  }
  return picture;
}

void FocusWindow(Display* display, Window window) {
  GiveFocus(display, window);
  if (!PollUntil(5s, [&] { return HasFocus(display, window); })) {
    throw std::runtime_error("the window did not take the input focus");
  }
}

// Keeps the last picture either way: a screenshot of a failure helps most.
void PressF2AndWaitForLabelChange(Display* display, Window window, ChildProcess& program,
                                  Rect label, const Picture& before,
                                  const std::string& screenshot) {
  const std::vector<Rgb> idle = PixelsOf(before, label);
  PressKey(display, XK_F2);
  const auto pressed = std::chrono::steady_clock::now();
  Picture after;
  const bool changed = PollUntil(10s, [&] {
    ExpectRunning(program);
    after = Grab(display, window);
    return PixelsOf(after, label) != idle;
  });
  SavePng(after, screenshot);
  Say("screenshot " + screenshot);
  if (!changed) throw std::runtime_error("the status label did not change within 10 s of F2");
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - pressed);
  Say("the status label changed " + std::to_string(waited.count()) + " ms after F2");
}

void CloseAndExpectCleanExit(Display* display, Window window, ChildProcess& program) {
  if (!AcceptsDeleteWindow(display, window)) {
    throw std::runtime_error("the window does not take WM_DELETE_WINDOW");
  }
  RequestClose(display, window);
  const auto status = program.waitForExit(10s);
  if (!status) throw std::runtime_error("the program still runs 10 s after its window was closed");
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    throw std::runtime_error("the program " + DescribeWaitStatus(*status) +
                             " after its window was closed");
  }
  Say("the program exited with status 0");
}

// Declared in this order so that the program goes first, then the
// connection, then the server, however the run ends.
void RunRealWindowTest(const std::string& programPath, const std::string& screenshot,
                       const std::string& home) {
  XvfbServer server(kScreenWidth, kScreenHeight, kScreenDepth);
  Say("Xvfb on display " + server.display());
  XConnection x(server.display());
  const auto windowManager = StartAskedWindowManager(x.get(), home);
  if (windowManager) Say(AskedWindowManager() + " manages the screen");
  ChildProcess program({programPath}, ProgramEnvironment(server.display()));

  const Window window = WaitForWindow(x.get(), program);
  const Rect placement = ScreenGeometry(x.get(), window);
  Say("window " + Describe(placement));
  ExpectCentred(placement, Decoration(x.get(), window));

  const Rect client = ClientArea(placement);
  const Rect label{client.x + kLabelInClient.x, client.y + kLabelInClient.y, kLabelInClient.width,
                   kLabelInClient.height};
  const Picture idle = WaitForPaintedLabel(x.get(), window, program, client, label);
  Say("status label painted, " + Describe(label) + " in the window");

  FocusWindow(x.get(), window);
  PressF2AndWaitForLabelChange(x.get(), window, program, label, idle, screenshot);
  CloseAndExpectCleanExit(x.get(), window, program);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <program> <screenshot.png>\n", argv[0]);
    return 2;
  }
  // Each step's line must be out before anything can crash.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  XSetIOErrorHandler(ReportLostServer);
  // Only what is not installed is skipped: a server or window manager that
  // is there and does not start fails.
  if (auto missing = MissingProgram({"Xvfb"}); missing || (missing = MissingWindowManager())) {
    std::printf("%s\n", missing->c_str());
    return kSkipped;
  }
  try {
    const TemporaryFolder home;
    RunRealWindowTest(argv[1], argv[2], home.path().string());
  } catch (const std::exception& failure) {
    ReportFailure(failure.what());
    return 1;
  }
  std::printf("1 passed, 0 failed\n");
  return 0;
}
