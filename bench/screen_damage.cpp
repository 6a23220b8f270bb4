/*
 * Stamps what the X server reports of the root window with the time it is read, and tells when an
 * area was first damaged after a window's mapping. A background thread drains the connection and
 * appends mappings and damage to one list in the order they come; callers search or empty that
 * list under the same mutex. Events are selected before the thread starts, and the thread is
 * joined before the connection closes.
 */
#include "screen_damage.h"

#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <stdexcept>

namespace {

bool Overlap(const Rect& a, const Rect& b) {
  // Strict comparisons, so rectangles that merely share an edge do not overlap: one ending at x 10
  // and one starting there fail at 10 < 10.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

ScreenDamage::ScreenDamage(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot connect to the X server " + display);
  int errorBase = 0;
  if (!XDamageQueryExtension(display_, &damageEvent_, &errorBase)) {
    XCloseDisplay(display_);
    throw std::runtime_error("the X server has no DAMAGE extension");
  }
  const Window root = DefaultRootWindow(display_);
  XSelectInput(display_, root, SubstructureNotifyMask);
  XDamageCreate(display_, root, XDamageReportRawRectangles);
  // Returns once the server has handled the requests above, so a window mapped after construction
  // is reported.
  XSync(display_, False);
  reader_ = std::thread([this] { readReports(); });
}

ScreenDamage::~ScreenDamage() {
  stop_ = true;
  reader_.join();
  XCloseDisplay(display_);
}

// Only this thread uses the connection once it runs.
void ScreenDamage::readReports() {
  while (!stop_) {
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      // Taken before the lock, so that waiting for a search to finish does not make the report
      // look later.
      const auto read = Clock::now();
      if (event.type == MapNotify) {
        const std::scoped_lock locked(lock_);
        reports_.push_back({read, event.xmap.window, {}});
      } else if (event.type == damageEvent_ + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const std::scoped_lock locked(lock_);
        reports_.push_back({read,
                            std::nullopt,
                            {damage.area.x, damage.area.y, damage.area.width, damage.area.height}});
      }
    }
    pollfd connection{ConnectionNumber(display_), POLLIN, 0};
    // Wakes when the server sends something, or after 20 ms at the latest, so that a quiet screen
    // cannot keep the destructor waiting in join.
    poll(&connection, 1, 20);
  }
}

std::optional<ScreenDamage::Clock::time_point> ScreenDamage::findFirst(Window window, Rect area) {
  const std::scoped_lock locked(lock_);
  std::optional<Clock::time_point> found;
  bool mapped = false;
  for (const Report& report : reports_) {
    if (report.mapped == window) {
      mapped = true;
      // A newer mapping of the window makes damage found after an older one stale, so the search
      // starts over from here.
      found.reset();
    } else if (mapped && !found && !report.mapped && Overlap(report.damaged, area)) {
      found = report.read;
    }
  }
  return found;
}

std::optional<ScreenDamage::Clock::time_point> ScreenDamage::firstAfterMap(
    Window window, Rect area, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // Searched before the deadline is checked, so even a timeout of zero looks once at what has
    // already been read.
    if (const auto found = findFirst(window, area)) return found;
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ScreenDamage::clear() {
  const std::scoped_lock locked(lock_);
  reports_.clear();
}
