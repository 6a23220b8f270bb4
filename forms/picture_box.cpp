#include "forms/picture_box.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "forms/accessibility.h"
#include "forms/cursor_files.h"
#include "forms/cursor_image.h"
#include "forms/form.h"
#include "forms/handler_scope.h"
#include "forms/line.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

constexpr int kFrameWidth = 1;

int ButtonsOf(Qt::MouseButtons buttons) {
  int result = 0;
  if (buttons & Qt::LeftButton) result |= LeftButton;
  if (buttons & Qt::RightButton) result |= RightButton;
  if (buttons & Qt::MiddleButton) result |= MiddleButton;
  return result;
}

int ShiftOf(Qt::KeyboardModifiers modifiers) {
  int result = 0;
  if (modifiers & Qt::ShiftModifier) result |= ShiftMask;
  if (modifiers & Qt::ControlModifier) result |= CtrlMask;
  if (modifiers & Qt::AltModifier) result |= AltMask;
  return result;
}

// On a high-density screen the platform would stretch a one-to-one cursor
// smoothly and blur it; each picture pixel becomes a square of whole device
// pixels instead. The X11 backend hands the enlarged picture and the hot spot
// to the server as they are, in the picture's own pixels, so there the hot
// spot is enlarged with the picture to stay on the same point of it;
// other platforms take it in logical pixels, as QCursor documents.
QCursor CursorAt(const CursorImage& picture, qreal ratio) {
  const int factor = std::max(1, static_cast<int>(std::ceil(ratio)));
  QPixmap pixmap = QPixmap::fromImage(picture.image.scaled(
      picture.image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  pixmap.setDevicePixelRatio(factor);
  const int hotSpotScale = QGuiApplication::platformName() == "xcb" ? factor : 1;
  const QPoint hotSpot = picture.hotSpot * hotSpotScale;
  return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

class BoardWidget final : public QWidget {
 public:
  BoardWidget(PictureBox& box, Surface& children, QWidget* parent)
      : QWidget(parent), box_(box), children_(children) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    window()->installEventFilter(this);
  }

  QColor background;

  // Drawn at the full resolution of the screen, in logical pixels.
  QImage& surface() {
    matchRatio();
    return surface_;
  }

  void resizeSurface(int width, int height) {
    ratio_ = devicePixelRatioF();
    surface_ = QImage(QSize(width, height) * ratio_, QImage::Format_RGB32);
    surface_.setDevicePixelRatio(ratio_);
    surface_.fill(background);
  }

  void showCursor(const CursorImage& picture) {
    matchRatio();
    cursorShown_ = &picture;
    setCursor(cursorOf(picture));
    // Where Qt knows the board to be under the pointer it has just given the
    // window the same cursor; setting it again is another request to the X
    // server at every press and at the move after it.
    const QWindow* handle = window()->windowHandle();
    if (handle && handle->cursor() != cursor()) giveWindowTheCursor();
  }

 protected:
  // A modal box shows the arrow over the window it blocks. Where the pointer
  // stays on the window meanwhile, no leave and enter follow (Wayland), and
  // Qt would keep the arrow until the pointer passed onto another widget: the
  // box's cursor is given back as the box goes, and as the window shows again.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window() &&
        (event->type() == QEvent::WindowUnblocked || event->type() == QEvent::Show)) {
      giveWindowTheCursor();
    }
    return false;
  }
  void paintEvent(QPaintEvent* event) override {
    matchRatio();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), ToQColor(Color::System(SystemColor::WindowFrame)));
    const QRect inside = rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
    painter.setClipRect(inside, Qt::IntersectClip);
    painter.drawImage(inside.topLeft(), surface_);
    children_.paint(painter);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    deliver(box_.onMouseMove, ButtonsOf(event->buttons()), event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    deliver(box_.onMouseDown, ButtonsOf(event->button()), event);
  }

 private:
  // Qt hands a widget's cursor to its window only while it knows the widget
  // to be under the pointer; once a modal box has come and gone with the
  // pointer resting (Wayland), it no longer does until the pointer leaves and
  // enters again: the window is given the board's cursor itself.
  void giveWindowTheCursor() {
    QWindow* handle = window()->windowHandle();
    if (!cursorShown_ || !handle || !rect().contains(pointer())) return;
    handle->setCursor(cursor());
  }

  // Where the pointer is: a mouse event being handled tells it; asking the
  // window system instead is a round trip to the X server, at every press
  // and at the move after it.
  QPoint pointer() const {
    return pointerInEvent_ ? *pointerInEvent_ : mapFromGlobal(QCursor::pos());
  }

  // The ratio changes when the window moves to a screen of another density.
  // What was drawn is kept, scaled into a surface of the new resolution: the
  // owner of the box need not know and draw it again.
  void matchRatio() {
    const qreal ratio = devicePixelRatioF();
    if (ratio == ratio_) return;
    ratio_ = ratio;
    cursors_.clear();
    if (cursorShown_) setCursor(cursorOf(*cursorShown_));
    if (surface_.isNull()) return;
    const QSizeF logical = surface_.deviceIndependentSize();
    QImage resampled(logical.toSize() * ratio, QImage::Format_RGB32);
    resampled.setDevicePixelRatio(ratio);
    QPainter(&resampled).drawImage(QRectF(QPointF(0, 0), logical), surface_);
    surface_ = std::move(resampled);
  }

  // Made once per picture and density. The X11 backend keeps the server's
  // cursor for as long as the same pixmap comes back, so two pictures shown
  // in turn alternate at every press without one being made and sent again.
  const QCursor& cursorOf(const CursorImage& picture) {
    auto made = cursors_.find(&picture);
    if (made == cursors_.end()) made = cursors_.emplace(&picture, CursorAt(picture, ratio_)).first;
    return made->second;
  }

  void deliver(const std::function<void(int, int, double, double)>& handler, int button,
               QMouseEvent* event) {
    if (!handler) return;
    // Qt rounds the widget-relative position of a mouse event to whole logical
    // pixels; the window-relative one keeps the half pixels of a dense screen.
    const QPointF at =
        mapFrom(window(), event->scenePosition()) - QPointF(kFrameWidth, kFrameWidth);
    pointerInEvent_ = event->position().toPoint();
    HandlerScope scope;
    handler(button, ShiftOf(event->modifiers()), at.x(), at.y());
    pointerInEvent_.reset();
  }

  PictureBox& box_;
  Surface& children_;
  QImage surface_;
  qreal ratio_ = 1;
  const CursorImage* cursorShown_ = nullptr;
  std::optional<QPoint> pointerInEvent_;
  std::map<const CursorImage*, QCursor> cursors_;
};

}  // namespace

struct PictureBox::Widgets {
  BoardWidget* board = nullptr;
  CursorFiles cursorFiles;
  std::filesystem::path cursorShown;
};

PictureBox::PictureBox(Form& form, std::string name)
    : name_(std::move(name)), widgets_(std::make_unique<Widgets>()) {
  widgets_->board = new BoardWidget(*this, children_, form.client());
  widgets_->board->setObjectName(ToQString(name_));
  children_.attach(widgets_->board, kFrameWidth, kFrameWidth);
}

PictureBox::~PictureBox() = default;

void PictureBox::setBox(Box outer) {
  widgets_->board->setGeometry(ToQRect(outer));
  widgets_->board->resizeSurface(outer.width - 2 * kFrameWidth, outer.height - 2 * kFrameWidth);
}

void PictureBox::setBackColor(Color color) {
  widgets_->board->background = ToQColor(color);
  widgets_->board->surface().fill(widgets_->board->background);
  widgets_->board->update();
}

void PictureBox::setAccessibleName(const std::string& name) {
  widgets_->board->setAccessibleName(ToQString(name));
}

void PictureBox::announce(const std::string& text) { Announce(*widgets_->board, text); }

double PictureBox::Width() const { return widgets_->board->width(); }
double PictureBox::Height() const { return widgets_->board->height(); }
double PictureBox::ScaleWidth() const { return widgets_->board->width() - 2 * kFrameWidth; }

void PictureBox::Line(double x1, double y1, double x2, double y2, Color color) {
  QPainter painter(&widgets_->board->surface());
  PaintLine(painter, x1, y1, x2, y2, 1, color);
  const QRectF drawn = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized().adjusted(-1, -1, 2, 2);
  widgets_->board->update(drawn.toAlignedRect().translated(kFrameWidth, kFrameWidth));
}

void PictureBox::setMouseIcon(const std::filesystem::path& cursorFile) {
  CurrentObserver().cursorSet(*this, cursorFile);
  // By its text: comparing paths splits both into their parts, on every move.
  if (widgets_->cursorShown.native() == cursorFile.native()) return;
  const CursorImage* picture = widgets_->cursorFiles.picture(cursorFile);
  if (picture == nullptr) return;
  widgets_->board->showCursor(*picture);
  widgets_->cursorShown = cursorFile;
}

QWidget* PictureBox::widget() const { return widgets_->board; }

}  // namespace forms
