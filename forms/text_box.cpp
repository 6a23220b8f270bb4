#include "forms/text_box.h"

#include <QPlainTextEdit>

#include "forms/form.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

struct TextBox::Widgets {
  QPlainTextEdit* edit = nullptr;
};

TextBox::TextBox(Form& form, std::string name)
    : name_(std::move(name)), widgets_(std::make_unique<Widgets>()) {
  auto* edit = new QPlainTextEdit(form.client());
  edit->setObjectName(toQString(name_));
  edit->setReadOnly(true);
  edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  widgets_->edit = edit;
}

TextBox::~TextBox() = default;

void TextBox::setText(std::string text) {
  text_ = std::move(text);
  // The widget breaks lines at LF alone; CR LF in the text is one break.
  QString shown = toQString(text_);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  widgets_->edit->setPlainText(shown);
  observer().textSet(*this);
}

void TextBox::setFont(const Font& font) { widgets_->edit->setFont(toQFont(font)); }

void TextBox::Move(int left, int top, int width, int height) {
  widgets_->edit->setGeometry(left, top, width, height);
}

Box TextBox::box() const {
  const QRect geometry = widgets_->edit->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

QWidget* TextBox::widget() const { return widgets_->edit; }

}  // namespace forms
