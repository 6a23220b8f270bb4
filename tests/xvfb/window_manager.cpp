#include "window_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// How each window manager is started, alone on a private server: without a
// session manager, compositing or settings kept between runs (GSettings in
// memory), on a session bus of its own where it needs one.
struct WindowManagerRun {
  std::string_view name;
  std::vector<std::string_view> command;
  bool needsBus;
};

const WindowManagerRun kWindowManagers[] = {
    {"openbox", {"openbox", "--sm-disable"}, false},
    {"xfwm4", {"xfwm4", "--compositor=off", "--sm-client-disable"}, true},
    {"metacity", {"metacity", "--sm-disable", "--compositor=none"}, true},
    // mutter composites always.
    {"mutter_x11", {"mutter", "--x11", "--sm-disable"}, true},
    {"kwin_x11", {"kwin_x11"}, true},
};

bool ManagesTheScreen(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  int count = 0;
  Atom* properties = XListProperties(display, DefaultRootWindow(display), &count);
  bool found = false;
  // Only the presence of the property on the root window counts; its value is not read.
  for (int i = 0; i < count; ++i) found = found || properties[i] == check;
  if (properties) XFree(properties);
  return found;
}

// A window manager may name itself the screen's manager before it has
// finished starting (openbox does), and a window mapped in between may never
// be shown. A window of our own, mapped again until the manager has taken it
// (its WM_STATE is set), tells when windows are managed.
bool ManagesNewWindows(Display* display, std::chrono::steady_clock::time_point deadline) {
  const Window probe =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom state = XInternAtom(display, "WM_STATE", False);
  bool managed = false;
  for (int tries = 0; !managed && std::chrono::steady_clock::now() < deadline; ++tries) {
    // With a 20 ms sleep per round, tries 0, 25, 50 and so on map the probe about every half
    // second. The rounds between only look for WM_STATE, which gives the manager time to answer.
    if (tries % 25 == 0) XMapWindow(display, probe);
    XSync(display, False);
    int count = 0;
    Atom* properties = XListProperties(display, probe, &count);
    for (int i = 0; i < count; ++i) managed = managed || properties[i] == state;
    if (properties) XFree(properties);
    if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XDestroyWindow(display, probe);
  XSync(display, False);
  return managed;
}

// The known window manager of that name, or nothing.
const WindowManagerRun* Known(const std::string& name) {
  const auto known = std::find_if(std::begin(kWindowManagers), std::end(kWindowManagers),
                                  [&](const WindowManagerRun& run) { return run.name == name; });
  return known == std::end(kWindowManagers) ? nullptr : known;
}

}  // namespace

std::string AskedWindowManager() {
  const char* name = std::getenv("TESSAVOND_TEST_WINDOW_MANAGER");
  return name ? name : "";
}

std::optional<std::string> MissingWindowManager() {
  const std::string name = AskedWindowManager();
  const WindowManagerRun* known = Known(name);
  if (!known) return std::nullopt;
  std::vector<std::string> programs{std::string(known->command.front())};
  if (known->needsBus) programs.emplace_back("dbus-daemon");
  return MissingProgram(programs);
}

std::unique_ptr<RunningWindowManager> StartAskedWindowManager(Display* display,
                                                              const std::string& home) {
  const std::string name = AskedWindowManager();
  if (name.empty()) return nullptr;
  const WindowManagerRun* known = Known(name);
  if (!known) throw std::runtime_error("unknown window manager \"" + name + "\"");
  auto running = std::make_unique<RunningWindowManager>();
  std::vector<std::string> environment{std::string("DISPLAY=") + DisplayString(display),
                                       "HOME=" + home,
                                       "PATH=/usr/bin:/bin",
                                       "NO_AT_BRIDGE=1",
                                       "GSETTINGS_BACKEND=memory",
                                       "QT_QPA_PLATFORM=xcb"};
  if (known->needsBus) {
    running->bus = std::make_unique<SessionBus>(home);
    environment.push_back(running->bus->variable());
  }
  running->process = std::make_unique<ChildProcess>(
      std::vector<std::string>(known->command.begin(), known->command.end()), environment);
  ChildProcess& process = *running->process;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ManagesTheScreen(display)) {
    if (const auto status = process.exitStatus())
      throw std::runtime_error(name + " " + DescribeWaitStatus(*status));
    if (std::chrono::steady_clock::now() >= deadline)
      throw std::runtime_error(name + " did not take the screen within 10 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ManagesNewWindows(display, deadline))
    throw std::runtime_error(name + " did not manage a new window within 10 s");
  return running;
}
