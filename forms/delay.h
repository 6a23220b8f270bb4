#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace forms {

// Runs an action once, a set time after the last start(); each start puts
// it back by the whole time. Not one of the game's controls: nothing
// observes it. Under Timer's manual clock no time passes by itself and
// elapse() stands for the wait.
class Delay {
 public:
  Delay(std::chrono::milliseconds length, std::function<void()> action);
  ~Delay();
  Delay(const Delay&) = delete;
  Delay& operator=(const Delay&) = delete;

  void start();
  // Calls it off, if it is pending.
  void stop();
  bool pending() const { return pending_; }
  // The wait is over: runs the action now if it is pending.
  void elapse();

 private:
  struct Clock;
  std::function<void()> action_;
  bool pending_ = false;
  std::unique_ptr<Clock> clock_;
};

}  // namespace forms
