#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "child_process.h"

// A private D-Bus session bus, for the desktop programs that will not run
// without one (xfwm4's settings, mutter). It goes with the test; what it
// started for its clients goes once it has.
class SessionBus {
 public:
  // Listens on a socket in `folder`; throws std::runtime_error when it cannot
  // start.
  explicit SessionBus(const std::filesystem::path& folder);

  // DBUS_SESSION_BUS_ADDRESS=...
  std::string variable() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

 private:
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};
