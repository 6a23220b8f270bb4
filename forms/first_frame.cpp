#include "forms/first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace forms {
namespace {

// Watches the whole application, since the first widget to paint may be
// any child of the window. Qt paints a frame's widgets and hands the frame
// to the window system within the one event that asked for it, so a call
// queued at the first paint runs once the frame has gone.
class FirstPaintWatch final : public QObject {
 public:
  FirstPaintWatch(QWidget* window, std::function<void()> then)
      : window_(window), then_(std::move(then)) {}

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Paint && receiver->isWidgetType() &&
        static_cast<QWidget*>(receiver)->window() == window_) {
      QCoreApplication::instance()->removeEventFilter(this);
      QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(then_),
                                Qt::QueuedConnection);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> then_;
};

}  // namespace

void AfterFirstFrame(QWidget* window, std::function<void()> then) {
  QCoreApplication::instance()->installEventFilter(new FirstPaintWatch(window, std::move(then)));
}

}  // namespace forms
