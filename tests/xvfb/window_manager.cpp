#include "window_manager.h"

#include <chrono>
#include <cstdlib>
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

}  // namespace

std::string AskedWindowManager() {
  const char* name = std::getenv("TESSAVOND_TEST_WINDOW_MANAGER");
  return name ? name : "";
}

std::unique_ptr<ChildProcess> StartAskedWindowManager(Display* display, const std::string& home) {
  const std::string name = AskedWindowManager();
  if (name.empty()) return nullptr;
  if (name != "openbox") throw std::runtime_error("unknown window manager \"" + name + "\"");
  std::unique_ptr<ChildProcess> openbox;
  try {
    openbox = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable"},
        std::vector<std::string>{std::string("DISPLAY=") + DisplayString(display), "HOME=" + home,
                                 "PATH=/usr/bin:/bin"});
  } catch (const std::runtime_error& failure) {
    throw WindowManagerUnavailable(failure.what());
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ManagesTheScreen(display)) {
    if (const auto status = openbox->exitStatus())
      throw WindowManagerUnavailable("openbox " + DescribeWaitStatus(*status));
    if (std::chrono::steady_clock::now() >= deadline)
      throw WindowManagerUnavailable("openbox did not take the screen within 10 s");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return openbox;
}
