#pragma once

#include <memory>
#include <string>

#include "child_process.h"

// A private X server for one test run. It picks a free display itself and
// listens only on its abstract socket: runs in parallel never meet, neither
// those in a chroot with a /tmp of its own nor those in another network
// namespace, and it accepts no network connections.
class XvfbServer {
 public:
  XvfbServer(int width, int height, int depth);

  // ":N", ready for connections.
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};
