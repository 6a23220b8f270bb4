#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "session_bus.h"

// The real-window tests run with no window manager, or with the one that
// TESSAVOND_TEST_WINDOW_MANAGER names: openbox, xfwm4, metacity, mutter_x11
// (mutter as an X window manager) or kwin_x11.

// The name asked for, or "" for none.
std::string AskedWindowManager();

// Nothing when the window manager asked for (with what it needs) is
// installed, or none is asked for; otherwise the reason to skip.
std::optional<std::string> MissingWindowManager();

// A window manager at work, with the session bus it needs (xfwm4 keeps its
// settings behind one, mutter and KWin will not start without); it stops
// before its bus.
struct RunningWindowManager {
  std::unique_ptr<SessionBus> bus;
  std::unique_ptr<ChildProcess> process;
};

// Starts the window manager asked for on the server `display` is connected
// to, with `home` as its home folder, once it manages the screen; nothing
// when none is asked for. One that is installed but does not start, or does
// not manage the screen in time, is a failure: std::runtime_error with the
// cause.
std::unique_ptr<RunningWindowManager> StartAskedWindowManager(Display* display,
                                                              const std::string& home);
