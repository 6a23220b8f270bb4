#include "forms/title_bar_states.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace forms {

namespace {

bool OnWayland() { return QGuiApplication::platformName().startsWith("wayland"); }

constexpr const char* kName = "title bar states";

class TitleBarStates final : public QObject {
 public:
  explicit TitleBarStates(QWidget& window) : QObject(&window), window_(window) {
    setObjectName(kName);
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    // Qt makes the window anew when some of its flags change before it shows.
    if (event->type() == QEvent::Show && window_.windowHandle() != watched_) {
      watched_ = window_.windowHandle();
      connect(watched_, &QWindow::windowStateChanged, this, &TitleBarStates::requested);
    }
    if (released_.isEmpty()) return false;
    if (event->type() == QEvent::WindowStateChange &&
        (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
      // The compositor has given the maximized size: now it can be asked back.
      QTimer::singleShot(0, this, [this] { window_.showNormal(); });
    } else if (event->type() == QEvent::Resize && window_.windowState() == Qt::WindowNoState &&
               window_.size() == released_) {
      fixAgain();
    }
    return false;
  }

 private:
  // On Wayland this runs as the title bar asks, before the compositor
  // answers; on X11 once the window manager has given the state, and the
  // screen's size with it.
  void requested(Qt::WindowState state) {
    const bool fixed = window_.minimumSize() == window_.maximumSize();
    if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
      if (!fixed) return;
      if (!OnWayland()) {
        QTimer::singleShot(0, this, [this] { window_.showNormal(); });
      } else if (released_.isEmpty()) {
        release();
      }
    } else if (state == Qt::WindowMinimized && OnWayland()) {
      // Mapped again below Qt's dialog handling: a modal box hidden through it
      // would end its event loop as if answered.
      QTimer::singleShot(0, this, [this] {
        window_.QWidget::setVisible(false);
        window_.QWidget::setVisible(true);
      });
    }
  }

  void release() {
    released_ = window_.size();
    if (QLayout* layout = window_.layout()) {
      constraint_ = layout->sizeConstraint();
      layout->setSizeConstraint(QLayout::SetNoConstraint);
    }
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }

  void fixAgain() {
    window_.setFixedSize(released_);
    released_ = QSize();
    if (QLayout* layout = window_.layout()) {
      layout->setSizeConstraint(constraint_);
      layout->activate();
    }
  }

  QWidget& window_;
  QPointer<QWindow> watched_;
  // While not empty, the fixed size the window goes back to.
  QSize released_;
  QLayout::SizeConstraint constraint_ = QLayout::SetDefaultConstraint;
};

}  // namespace

void GuardTitleBarStates(QWidget& window) {
  if (window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly)) return;
  new TitleBarStates(window);
}

}  // namespace forms
