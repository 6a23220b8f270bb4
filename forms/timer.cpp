#include "forms/timer.h"

#include <QTimer>

#include "forms/handler_scope.h"
#include "forms/observer.h"

namespace forms {

namespace {
bool clockIsManual = false;
}  // namespace

// A precise timer keeps each period to the millisecond and schedules the
// next tick from when this one was due, so 200 ticks take 200 periods.
struct Timer::Clock {
  QTimer timer;
  bool tickWaiting = false;
};

Timer::Timer(std::string name) : name_(std::move(name)), clock_(std::make_unique<Clock>()) {
  clock_->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&clock_->timer, &QTimer::timeout, [this] {
    if (!HandlerScope::active()) {
      tick();
    } else if (!clock_->tickWaiting) {
      clock_->tickWaiting = true;
      HandlerScope::whenIdle([this] {
        clock_->tickWaiting = false;
        tick();
      });
    }
  });
}

Timer::~Timer() = default;

void Timer::useManualClock(bool manual) { clockIsManual = manual; }
bool Timer::manualClock() { return clockIsManual; }

void Timer::setInterval(int milliseconds) {
  interval_ = milliseconds;
  if (milliseconds > 0 && !clockIsManual) {
    clock_->timer.start(milliseconds);
  } else {
    clock_->timer.stop();
  }
  CurrentObserver().intervalSet(*this);
}

void Timer::tick() {
  if (interval_ <= 0 || !onTimer) return;
  HandlerScope scope;
  onTimer();
}

}  // namespace forms
