/*
 * Wraps a hand-painted Qt button as a form control. The setters pass straight to the Qt widget,
 * while mouse, Space and Enter all end in Qt's clicked signal, which runs onClick inside a
 * HandlerScope. The handler is looked up at each click, so it may be set or replaced after
 * construction.
 */
#include "forms/command_button.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

#include "forms/form.h"
#include "forms/handler_scope.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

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
    // Lines include their end points, so the last column and row are at width - 1 and height - 1.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), face);
    const bool down = isDown();
    painter.setPen(down ? Qt::black : Qt::white);
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(down ? Qt::white : Qt::black);
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect label = rect().translated(down ? 1 : 0, down ? 1 : 0);
    painter.drawText(label, Qt::AlignCenter, text());
    if (hasFocus()) {
      QPen dotted(Qt::black, 1, Qt::DotLine);
      painter.setPen(dotted);
      // drawRect reaches one pixel past the width and height: on a 100 x 30 button it covers 3 to
      // 96 and 3 to 26, leaving three pixels free on every side.
      painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
  }
  void keyPressEvent(QKeyEvent* event) override {
    // QAbstractButton handles Space itself; Enter, on the main keys or the keypad, clicks at once
    // without showing the sunken edge.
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
