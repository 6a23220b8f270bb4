#pragma once

#include <memory>
#include <string>

#include "child_process.h"

// A private X server for one test run. It picks a free display itself, so
// runs in parallel never meet, even those in another mount namespace with a
// /tmp of their own, and accepts no network connections.
class XvfbServer {
 public:
  XvfbServer(int width, int height, int depth);

  // ":N", ready for connections.
  const std::string& display() const { return display_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string display_;
};
