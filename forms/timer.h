#pragma once

#include <functional>
#include <memory>
#include <string>

namespace forms {

// The one periodic timer. Setting the interval restarts its period, 0 stops
// it. Ticks are never stacked up or made up for: one that falls due while
// another handler runs is delivered once after it returns, and while the
// timer's own handler waits (in a message box) the timer does not tick.
class Timer {
 public:
  explicit Timer(std::string name);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const std::string& Name() const { return name_; }
  int Interval() const { return interval_; }
  void setInterval(int milliseconds);

  // The Timer event.
  std::function<void()> onTimer;

  // With the manual clock no real timer runs and ticks come from tick().
  static void useManualClock(bool manual);
  static bool manualClock();
  // Delivers one tick now, as the clock would: only while the interval is above 0.
  void tick();

 private:
  struct Clock;
  std::string name_;
  int interval_ = 0;
  std::unique_ptr<Clock> clock_;
};

}  // namespace forms
