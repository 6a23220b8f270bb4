#include "forms/text_box.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "forms/form.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

namespace {
// Lines the box takes in one go; a long text goes in piece by piece.
constexpr int kLinesAtOnce = 2000;
}  // namespace

// The box lays out every line it holds, which takes a while for a long
// text: the window shows the first lines at once, and the rest follows in
// the background while the user reads.
struct TextBox::Widgets {
  QPlainTextEdit* edit = nullptr;
  QString shown;
  qsizetype placed = 0;

  void placeMore() {
    if (placed >= shown.size()) return;
    qsizetype end = placed;
    for (int line = 0; line < kLinesAtOnce && end >= 0; ++line) {
      end = shown.indexOf(QLatin1Char('\n'), end);
      if (end >= 0) ++end;
    }
    if (end < 0) end = shown.size();
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown.mid(placed, end - placed));
    placed = end;
    if (placed < shown.size()) {
      QTimer::singleShot(0, edit, [this] { placeMore(); });
    } else {
      shown.clear();
      placed = 0;
    }
  }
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
  edit->setUndoRedoEnabled(false);
  widgets_->edit = edit;
}

TextBox::~TextBox() = default;

void TextBox::setText(std::string text) {
  text_ = std::move(text);
  // The widget breaks lines at LF alone; CR LF in the text is one break.
  widgets_->shown = toQString(text_);
  widgets_->shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  widgets_->placed = 0;
  widgets_->edit->clear();
  widgets_->placeMore();
  CurrentObserver().textSet(*this);
}

void TextBox::setFont(const Font& font) { widgets_->edit->setFont(ToQFont(font)); }

void TextBox::Move(int left, int top, int width, int height) {
  widgets_->edit->setGeometry(left, top, width, height);
}

Box TextBox::box() const {
  const QRect geometry = widgets_->edit->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

QWidget* TextBox::widget() const { return widgets_->edit; }

}  // namespace forms
