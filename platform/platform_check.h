#pragma once

#include <optional>

#include "rules/platform_choice.h"

struct xcb_connection_t;

namespace platform {

// Why the program could not show a window, as far as can be told before the
// application object exists: from the environment, the X server, the
// compositor's socket, and the platform plugins in the folders Qt looks in.
// The X server is asked over a connection held until the check is let go:
// on a server with no other client (xvfb-run), the last client leaving
// resets it, which takes tens of milliseconds and refuses whoever connects
// meanwhile. Let it go once Qt has connected.
class PlatformCheck {
 public:
  PlatformCheck() = default;
  ~PlatformCheck();
  PlatformCheck(const PlatformCheck&) = delete;
  PlatformCheck& operator=(const PlatformCheck&) = delete;

  std::optional<rules::PlatformProblem> problem();
  void letGo();

 private:
  bool xServerAnswers();

  xcb_connection_t* xConnection_ = nullptr;
};

}  // namespace platform
