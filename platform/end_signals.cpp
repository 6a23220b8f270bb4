#include "platform/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace platform {

namespace {

// Long enough for the end to save what it must, on a slow disk too.
constexpr unsigned kSecondsToEnd = 20;

int signalled[2] = {-1, -1};

// Only what is safe in a signal handler: a byte into a pipe for the window's
// thread to read, and an alarm whose own default ends the program.
extern "C" void OnEndSignal(int signal) {
  const char number = static_cast<char>(signal);
  const ssize_t ignored = ::write(signalled[1], &number, 1);
  static_cast<void>(ignored);
  ::alarm(kSecondsToEnd);
}

}  // namespace

void CloseOnEndSignals(std::function<void()> close) {
  if (::pipe2(signalled, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier =
      new QSocketNotifier(signalled[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, close = std::move(close)] {
                     char drained[16];
                     while (::read(signalled[0], drained, sizeof drained) > 0) {
                     }
                     notifier->setEnabled(false);
                     close();
                   });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // Once taken, a signal has its default again: the second one ends it.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace platform
