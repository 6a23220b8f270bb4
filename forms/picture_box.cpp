#include "forms/picture_box.h"

#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "forms/cursor_file.h"
#include "forms/form.h"
#include "forms/handler_scope.h"
#include "forms/line.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

constexpr int frameWidth = 1;

int buttonsOf(Qt::MouseButtons buttons) {
  int result = 0;
  if (buttons & Qt::LeftButton) result |= LeftButton;
  if (buttons & Qt::RightButton) result |= RightButton;
  if (buttons & Qt::MiddleButton) result |= MiddleButton;
  return result;
}

int shiftOf(Qt::KeyboardModifiers modifiers) {
  int result = 0;
  if (modifiers & Qt::ShiftModifier) result |= ShiftMask;
  if (modifiers & Qt::ControlModifier) result |= CtrlMask;
  if (modifiers & Qt::AltModifier) result |= AltMask;
  return result;
}

std::optional<QCursor> loadCursor(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto picture = ReadCursorFile(bytes);
  if (!picture) return std::nullopt;
  QImage image(picture->width, picture->height, QImage::Format_ARGB32);
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      image.setPixel(x, y, picture->argb[static_cast<std::size_t>(y * picture->width + x)]);
    }
  }
  return QCursor(QPixmap::fromImage(image), picture->hotX, picture->hotY);
}

class BoardWidget final : public QWidget {
 public:
  BoardWidget(PictureBox& box, Surface& children, QWidget* parent)
      : QWidget(parent), box_(box), children_(children) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  QImage surface;
  QColor background;

  void resizeSurface(int width, int height) {
    const qreal ratio = devicePixelRatioF();
    surface = QImage(QSize(width, height) * ratio, QImage::Format_RGB32);
    surface.setDevicePixelRatio(ratio);
    surface.fill(background);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), toQColor(Color::System(SystemColor::WindowFrame)));
    const QRect inside = rect().adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    painter.setClipRect(inside, Qt::IntersectClip);
    painter.drawImage(inside.topLeft(), surface);
    children_.paint(painter);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    deliver(box_.onMouseMove, buttonsOf(event->buttons()), event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    deliver(box_.onMouseDown, buttonsOf(event->button()), event);
  }

 private:
  void deliver(const std::function<void(int, int, double, double)>& handler, int button,
               QMouseEvent* event) {
    if (!handler) return;
    const QPointF at = event->position() - QPointF(frameWidth, frameWidth);
    HandlerScope scope;
    handler(button, shiftOf(event->modifiers()), at.x(), at.y());
  }

  PictureBox& box_;
  Surface& children_;
};

}  // namespace

struct PictureBox::Widgets {
  BoardWidget* board = nullptr;
  // Loaded once per file: the pointer is set again on every move.
  std::map<std::filesystem::path, QCursor> cursors;
  std::filesystem::path cursorShown;
};

PictureBox::PictureBox(Form& form, std::string name)
    : name_(std::move(name)), widgets_(std::make_unique<Widgets>()) {
  widgets_->board = new BoardWidget(*this, children_, form.client());
  widgets_->board->setObjectName(toQString(name_));
  children_.attach(widgets_->board, frameWidth, frameWidth);
}

PictureBox::~PictureBox() = default;

void PictureBox::setBox(Box outer) {
  widgets_->board->setGeometry(toQRect(outer));
  widgets_->board->resizeSurface(outer.width - 2 * frameWidth, outer.height - 2 * frameWidth);
}

void PictureBox::setBackColor(Color color) {
  widgets_->board->background = toQColor(color);
  widgets_->board->surface.fill(widgets_->board->background);
  widgets_->board->update();
}

double PictureBox::Width() const { return widgets_->board->width(); }
double PictureBox::Height() const { return widgets_->board->height(); }
double PictureBox::ScaleWidth() const { return widgets_->board->width() - 2 * frameWidth; }
double PictureBox::ScaleHeight() const { return widgets_->board->height() - 2 * frameWidth; }

void PictureBox::Line(double x1, double y1, double x2, double y2, Color color) {
  QPainter painter(&widgets_->board->surface);
  PaintLine(painter, x1, y1, x2, y2, 1, color);
  const QRectF drawn = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized().adjusted(-1, -1, 2, 2);
  widgets_->board->update(drawn.toAlignedRect().translated(frameWidth, frameWidth));
}

void PictureBox::setMouseIcon(const std::filesystem::path& cursorFile) {
  observer().cursorSet(*this, cursorFile);
  if (widgets_->cursorShown == cursorFile) return;
  auto cached = widgets_->cursors.find(cursorFile);
  if (cached == widgets_->cursors.end()) {
    auto loaded = loadCursor(cursorFile);
    if (!loaded) return;
    cached = widgets_->cursors.emplace(cursorFile, *loaded).first;
  }
  widgets_->board->setCursor(cached->second);
  widgets_->cursorShown = cursorFile;
}

QWidget* PictureBox::widget() const { return widgets_->board; }

}  // namespace forms
