#include "forms/form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "forms/handler_scope.h"
#include "forms/menu.h"
#include "forms/observer.h"
#include "forms/program.h"
#include "forms/qt_support.h"
#include "forms/title_bar_states.h"

namespace forms {

namespace {

class FaceWidget final : public QWidget {
 public:
  FaceWidget(Surface& face, QWidget* parent) : QWidget(parent), face_(face) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  QColor background;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), background);
    face_.paint(painter);
  }

 private:
  Surface& face_;
};

class FormWindow final : public QMainWindow {
 public:
  explicit FormWindow(Form& form) : form_(form) {}

  std::function<void()> onFrameKnown;
  std::function<void()> onMoved;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    HandlerScope scope;
    if (form_.onUnload) {
      form_.Unload();
    } else {
      EndProgram();
    }
  }
  void resizeEvent(QResizeEvent* event) override {
    QMainWindow::resizeEvent(event);
    raiseResize();
  }
  // The window manager tells the frame only after the window is shown; the
  // outer size changes then without a resize of the window itself.
  void moveEvent(QMoveEvent* event) override {
    QMainWindow::moveEvent(event);
    if (onMoved) onMoved();
    if (frameKnown_ || !form_.frameKnown()) return;
    frameKnown_ = true;
    if (onFrameKnown) onFrameKnown();
    raiseResize();
  }

 private:
  void raiseResize() {
    if (!form_.onResize) return;
    HandlerScope scope;
    form_.onResize();
  }

  Form& form_;
  bool frameKnown_ = false;
};

// On a screen smaller than the window its middle would put the title bar
// and the menu bar off the screen: the top-left corner stays on it.
QPoint KeptOnScreen(QPoint topLeft) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  return {std::max(topLeft.x(), screen.left()), std::max(topLeft.y(), screen.top())};
}

}  // namespace

struct Form::Widgets {
  QPointer<FormWindow> window;
  FaceWidget* face = nullptr;
  QMetaObject::Connection unloaded;
  // Where the window stood, frame left out, when it was last hidden, and
  // where its frame stood.
  std::optional<QPoint> hiddenAt;
  std::optional<QPoint> hiddenFrameAt;
};

Form::Form(std::string name) : name_(std::move(name)), widgets_(std::make_unique<Widgets>()) {
  widgets_->window = new FormWindow(*this);
  widgets_->window->setObjectName(ToQString(name_));
  widgets_->face = new FaceWidget(face_, widgets_->window);
  widgets_->window->setCentralWidget(widgets_->face);
  face_.attach(widgets_->face, 0, 0);
  // The platform's close key, where no window manager takes it first.
  auto* closeKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), widgets_->window);
  QObject::connect(closeKey, &QShortcut::activated, widgets_->window, &QWidget::close);
  // A window is placed before the window manager has framed it: once the
  // frame is known, the frame is centred, not the bare window.
  widgets_->window->onFrameKnown = [this] {
    if (!centreFrame_) return;
    centreFrame_ = false;
    placeOnFirstShow();
  };
  widgets_->window->onMoved = [this] { standWhereHiddenAgain(); };
}

Form::~Form() {
  QObject::disconnect(widgets_->unloaded);
  delete widgets_->window;
}

void Form::setCaption(const std::string& caption) {
  widgets_->window->setWindowTitle(ToQString(caption));
}

void Form::setClientSize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  applySize();
}

void Form::setBorderStyle(FormBorder border) {
  border_ = border;
  if (border == FormBorder::FixedSingle) {
    widgets_->window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  } else {
    widgets_->window->setWindowFlags(Qt::Window);
  }
  applySize();
}

// A fixed window is exactly its client area plus the menu bar; a sizable
// one starts at that size.
void Form::applySize() {
  FormWindow* window = widgets_->window;
  if (border_ == FormBorder::FixedSingle) {
    widgets_->face->setFixedSize(clientWidth_, clientHeight_);
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    widgets_->face->setMinimumSize(0, 0);
    window->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    const int menuHeight = window->menuWidget() ? window->menuWidget()->sizeHint().height() : 0;
    window->resize(clientWidth_, clientHeight_ + menuHeight);
  }
  window->layout()->activate();
}

void Form::setBackColor(Color color) {
  widgets_->face->background = ToQColor(color);
  widgets_->face->update();
}

void Form::setStartUpPosition(StartUpPosition position, const Form* owner) {
  startUpPosition_ = position;
  owner_ = owner;
}

void Form::addMenu(Menu& top) {
  top.realize(widgets_->window, nullptr);
  widgets_->window->menuBar()->addMenu(top.action()->menu());
}

void Form::placeOnFirstShow() {
  FormWindow* window = widgets_->window;
  window->layout()->activate();
  QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  if (startUpPosition_ == StartUpPosition::CenterOwner && owner_) {
    area = owner_->window()->frameGeometry();
  }
  const QSize size = window->frameGeometry().size();
  window->move(KeptOnScreen(area.center() - QPoint(size.width() / 2, size.height() / 2)));
}

// metacity and mutter put a hidden window where its frame stood and frame it
// there again as it shows: the window came back a title bar higher each time.
// It is asked back where it stood.
void Form::standWhereHidden() {
  FormWindow* window = widgets_->window;
  if (!widgets_->hiddenAt || window->geometry().topLeft() == *widgets_->hiddenAt) return;
  window->setGeometry(QRect(*widgets_->hiddenAt, window->size()));
}

// On a busy machine the window manager may take the window out of its old
// frame only once it shows again, and frame it where that frame stood: it is
// asked back once more. Anywhere else it is where the player or the window
// manager moved it.
void Form::standWhereHiddenAgain() {
  FormWindow* window = widgets_->window;
  const auto& frameAt = widgets_->hiddenFrameAt;
  if (!Visible() || !frameAt || frameAt == widgets_->hiddenAt ||
      window->geometry().topLeft() != *frameAt)
    return;
  window->setGeometry(QRect(*widgets_->hiddenAt, window->size()));
}

void Form::Show() {
  if (unloading_ || Visible()) return;
  if (!shownBefore_) {
    placeOnFirstShow();
    shownBefore_ = true;
    centreFrame_ = true;
  } else {
    standWhereHidden();
  }
  GuardTitleBarStates(*widgets_->window);
  widgets_->window->show();
  // Without a window manager nothing gives a shown window the keyboard, and
  // a window shown again after another closed would not hear its shortcuts
  // until clicked.
  widgets_->window->raise();
  widgets_->window->activateWindow();
  CurrentObserver().shown(*this);
}

void Form::Hide() {
  if (!Visible()) return;
  widgets_->hiddenAt = widgets_->window->geometry().topLeft();
  widgets_->hiddenFrameAt = widgets_->window->frameGeometry().topLeft();
  widgets_->window->hide();
  CurrentObserver().hidden(*this);
}

bool Form::Visible() const { return widgets_->window && widgets_->window->isVisible(); }

void Form::Unload() {
  if (unloading_) return;
  unloading_ = true;
  if (onUnload) onUnload();
  widgets_->window->hide();
  CurrentObserver().unloaded(*this);
  // The window goes once control is back in the event loop, outside any of
  // its events; a Form destroyed before then cuts the connection first. The
  // window says it is destroyed before its guards know, so the Form forgets
  // it here: the owner may destroy the Form in onUnloaded.
  widgets_->unloaded = QObject::connect(widgets_->window, &QObject::destroyed, [this] {
    widgets_->window = nullptr;
    if (auto unloaded = onUnloaded) unloaded();
  });
  widgets_->window->deleteLater();
}

void Form::Refresh() {
  if (widgets_->window) widgets_->window->repaint();
}

int Form::Width() const { return widgets_->window->frameGeometry().width(); }
int Form::Height() const { return widgets_->window->frameGeometry().height(); }

bool Form::frameKnown() const {
  return widgets_->window->frameGeometry() != widgets_->window->geometry();
}

QWidget* Form::window() const { return widgets_->window; }
QWidget* Form::client() const { return widgets_->face; }

}  // namespace forms
