#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/xvfb/picture.h"

// What an outside observer such as a compositor learns of the screen: the X
// server's damage reports of the root window and everything on it (the
// DAMAGE extension, raw rectangles) and the mapping of top-level windows,
// read on an X connection and a thread of their own as they come, each with
// the time it was read.
class ScreenDamage {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScreenDamage(const std::string& display);
  ~ScreenDamage();
  ScreenDamage(const ScreenDamage&) = delete;
  ScreenDamage& operator=(const ScreenDamage&) = delete;

  // The first damage read after `window` was last mapped that touches
  // `area` (screen pixels); waits up to `timeout` for it. Nothing when none
  // came.
  std::optional<Clock::time_point> firstAfterMap(Window window, Rect area,
                                                 std::chrono::milliseconds timeout);
  // Forgets what was read so far.
  void clear();

 private:
  struct Report {
    Clock::time_point read;
    std::optional<Window> mapped;
    Rect damaged;
  };

  void readReports();
  std::optional<Clock::time_point> findFirst(Window window, Rect area);

  Display* display_;
  int damageEvent_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<Report> reports_;
  std::thread reader_;
};
