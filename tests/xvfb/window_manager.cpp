#include "window_manager.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

bool ManagesTheScreen(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  int count = 0;
  Atom* properties = XListProperties(display, DefaultRootWindow(display), &count);
  bool found = false;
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

}  // namespace

std::string AskedWindowManager() {
  const char* name = std::getenv("TESSAVOND_TEST_WINDOW_MANAGER");
  return name ? name : "";
}

std::optional<std::string> MissingWindowManager() {
  const std::string name = AskedWindowManager();
  if (name.empty()) return std::nullopt;
  if (name == "xfwm4") return MissingProgram({"xfwm4", "dbus-daemon"});
  return MissingProgram({name});
}

std::unique_ptr<RunningWindowManager> StartAskedWindowManager(Display* display,
                                                              const std::string& home) {
  const std::string name = AskedWindowManager();
  if (name.empty()) return nullptr;
  if (name != "openbox" && name != "xfwm4")
    throw std::runtime_error("unknown window manager \"" + name + "\"");
  auto running = std::make_unique<RunningWindowManager>();
  std::vector<std::string> environment{std::string("DISPLAY=") + DisplayString(display),
                                       "HOME=" + home, "PATH=/usr/bin:/bin", "NO_AT_BRIDGE=1"};
  std::vector<std::string> command{"openbox", "--sm-disable"};
  if (name == "xfwm4") {
    running->bus = std::make_unique<SessionBus>(home);
    environment.push_back(running->bus->variable());
    command = {"xfwm4", "--compositor=off", "--sm-client-disable"};
  }
  running->process = std::make_unique<ChildProcess>(command, environment);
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
