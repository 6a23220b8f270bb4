#include "platform/startup_trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace platform {

namespace {

struct Trace {
  bool on = qEnvironmentVariableIsSet("TESSAVOND_TRACE_STARTUP");
  // A phase may end on another thread.
  std::mutex lock;
  QElapsedTimer sinceMain;
  qint64 lastNanoseconds = 0;
};

Trace& TheTrace() {
  static Trace trace;
  return trace;
}

// All threads' CPU time so far.
double CpuMilliseconds() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Watches the whole application, since the first widget to paint may be
// any child of the window. Qt paints a frame's widgets one after another and
// hands the frame to the window system before it delivers the next event,
// so the first other event after the paints marks the frame as sent.
class FirstPaintWatch final : public QObject {
 public:
  explicit FirstPaintWatch(QWidget* window) : window_(window) {}

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      if (!painting_ && receiver->isWidgetType() &&
          static_cast<QWidget*>(receiver)->window() == window_) {
        MarkStartUp("first paint event");
        painting_ = true;
      }
    } else if (painting_) {
      MarkStartUp("first frame sent (the next event)");
      QCoreApplication::instance()->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
  bool painting_ = false;
};

}  // namespace

void MarkStartUp(std::string_view phase) {
  Trace& trace = TheTrace();
  if (!trace.on) return;
  const std::scoped_lock locked(trace.lock);
  if (!trace.sinceMain.isValid()) {
    trace.sinceMain.start();
    std::fprintf(stderr, "tessavond: start-up: before main(): %.2f ms of CPU\n", CpuMilliseconds());
  }
  const qint64 now = trace.sinceMain.nsecsElapsed();
  std::fprintf(stderr, "tessavond: start-up: %-40.*s %8.2f ms (+%.2f ms), CPU %.2f ms\n",
               static_cast<int>(phase.size()), phase.data(), now / 1e6,
               (now - trace.lastNanoseconds) / 1e6, CpuMilliseconds());
  trace.lastNanoseconds = now;
}

void MarkFirstFrame(QWidget* window) {
  if (!TheTrace().on) return;
  QCoreApplication::instance()->installEventFilter(new FirstPaintWatch(window));
}

}  // namespace platform
