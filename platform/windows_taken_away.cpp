/*
 * Watches the X events on their way to Qt and queues a close for a main window whose native window
 * is reported destroyed; the event itself still goes on to Qt.
 */
#include "platform/windows_taken_away.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QMainWindow>

namespace platform {

namespace {

class TakenAwayFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    constexpr int kSentByAnother = 0x80;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent with SendEvent, so 0x11 and 0x91 both count as
    // DestroyNotify.
    if ((event->response_type & ~kSentByAnother) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    // A window the program destroys itself is gone from the list by now.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(window) == nullptr) continue;
      // internalWinId() gives 0 for a widget with no native window, where winId() would create
      // one.
      if (window->internalWinId() != destroyed->window) continue;
      QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
    return false;
  }
};

}  // namespace

void CloseWindowsTakenAway() {
  // Qt keeps only the pointer, so the filter must outlast this call; the application object must
  // already exist.
  static TakenAwayFilter filter;
  static const bool installed = [] {
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    return true;
  }();
  (void)installed;
}

}  // namespace platform
