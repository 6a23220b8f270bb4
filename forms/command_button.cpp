#include "forms/command_button.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "forms/form.h"
#include "forms/handler_scope.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

// Relative luminance, and the contrast of two colours, as the accessibility
// guidelines define them.
double Luminance(const QColor& colour) {
  auto linear = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double first = Luminance(a), second = Luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The player's button text where it is readable on the face, which is fixed
// whatever the palette (a dark one gives light letters): black or white,
// whichever reads better, where it is not.
QColor ReadableOn(const QColor& face, const QColor& text) {
  constexpr double kReadable = 4.5;
  if (Contrast(text, face) >= kReadable) return text;
  return Contrast(Qt::black, face) >= Contrast(Qt::white, face) ? QColor(Qt::black)
                                                                : QColor(Qt::white);
}

// The player's font, made smaller where the caption's line would not fit
// inside the raised edges: the box keeps its size.
QFont FittingFont(QFont font, const QString& caption, QSizeF room) {
  constexpr double kSmallestPoints = 4;
  for (;;) {
    const QFontMetricsF metrics(font);
    if (metrics.height() <= room.height() && metrics.horizontalAdvance(caption) <= room.width())
      return font;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    if (points <= kSmallestPoints) return font;
    font.setPointSizeF(std::max(kSmallestPoints, points - 0.5));
  }
}

// Drawn by hand, so that the face shows exactly the button's colour on
// every style: a raised edge, the caption in the middle, a dotted focus
// rectangle, and a sunken edge while pressed.
class GraphicalButton final : public QAbstractButton {
 public:
  explicit GraphicalButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
  }
  QColor face{Qt::lightGray};

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), face);
    const bool down = isDown();
    painter.setPen(down ? Qt::black : Qt::white);
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(down ? Qt::white : Qt::black);
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
    painter.setPen(ReadableOn(face, palette().color(QPalette::ButtonText)));
    painter.setFont(FittingFont(font(), text(), rect().adjusted(2, 2, -2, -2).size()));
    const QRect label = rect().translated(down ? 1 : 0, down ? 1 : 0);
    painter.drawText(label, Qt::AlignCenter, text());
    if (hasFocus()) {
      QPen dotted(Qt::black, 1, Qt::DotLine);
      painter.setPen(dotted);
      painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }
};

}  // namespace

struct CommandButton::Widgets {
  // Owned by its Qt parent, the form's client widget; destroying Widgets does not delete it.
  GraphicalButton* button = nullptr;
};

CommandButton::CommandButton(Form& form, std::string name)
    : name_(std::move(name)), widgets_(std::make_unique<Widgets>()) {
  widgets_->button = new GraphicalButton(form.client());
  widgets_->button->setObjectName(ToQString(name_));
  QObject::connect(widgets_->button, &QAbstractButton::clicked, [this] {
    if (!onClick) return;
    HandlerScope scope;
    onClick();
  });
}

CommandButton::~CommandButton() = default;

void CommandButton::setCaption(const std::string& caption) {
  widgets_->button->setText(ToQString(caption));
}

void CommandButton::setBox(Box box) { widgets_->button->setGeometry(ToQRect(box)); }

void CommandButton::setBackColor(Color color) {
  widgets_->button->face = ToQColor(color);
  // Qt does not watch the plain face member, so the repaint has to be asked for.
  widgets_->button->update();
}

void CommandButton::SetFocus() { widgets_->button->setFocus(); }

QWidget* CommandButton::widget() const { return widgets_->button; }

}  // namespace forms
