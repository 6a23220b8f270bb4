/*
 * Runs an action from a single-shot QTimer; the pending flag decides whether a timeout or a direct
 * elapse() still counts.
 */
#include "forms/delay.h"

#include <QTimer>

#include "forms/timer.h"

namespace forms {

struct Delay::Clock {
  QTimer timer;
};

Delay::Delay(std::chrono::milliseconds length, std::function<void()> action)
    : action_(std::move(action)), clock_(std::make_unique<Clock>()) {
  clock_->timer.setSingleShot(true);
  clock_->timer.setInterval(length);
  QObject::connect(&clock_->timer, &QTimer::timeout, [this] { elapse(); });
}

Delay::~Delay() = default;

void Delay::start() {
  pending_ = true;
  if (!Timer::manualClock()) clock_->timer.start();
}

void Delay::stop() {
  pending_ = false;
  clock_->timer.stop();
}

void Delay::elapse() {
  if (!pending_) return;
  // Cleared before the action runs, so that a start() called inside it stays pending.
  pending_ = false;
  clock_->timer.stop();
  action_();
}

}  // namespace forms
