/*
 * Starts a dbus-daemon on a socket in the given folder and returns only once that socket exists,
 * so that clients can be started right after.
 */
#include "session_bus.h"

#include <chrono>
#include <vector>

#include "poll_until.h"

SessionBus::SessionBus(const std::filesystem::path& folder) {
  const std::filesystem::path socket = folder / "session-bus";
  address_ = "unix:path=" + socket.string();
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--address=" + address_},
      std::vector<std::string>{"PATH=/usr/bin:/bin", "HOME=" + folder.string()});
  if (!PollUntil(std::chrono::seconds(10), [&] {
        // A daemon that has ended will make no socket: its status is reported now, not after 10 s.
        if (const auto status = daemon_->exitStatus())
          throw std::runtime_error("dbus-daemon " + DescribeWaitStatus(*status));
        return std::filesystem::exists(socket);
      }))
    throw std::runtime_error("dbus-daemon made no socket within 10 s");
}
