#include "forms/text_box.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <string_view>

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
// the background while the user reads. Each piece is made wide (UTF-16) only
// when it goes in, so opening costs one piece, not the whole text.
struct TextBox::Widgets {
  QPlainTextEdit* edit = nullptr;
  std::string_view rest;  // the end of the box's text still to go in

  void placeMore() {
    if (rest.empty()) return;
    std::size_t end = 0;
    for (int line = 0; line < kLinesAtOnce && end != std::string_view::npos; ++line) {
      end = rest.find('\n', end);
      if (end != std::string_view::npos) ++end;
    }
    const std::string_view piece = rest.substr(0, end);
    rest.remove_prefix(piece.size());
    // A piece ends after a LF, so it never parts the CR LF that the cursor
    // takes as one line break.
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToQString(piece));
    if (!rest.empty()) QTimer::singleShot(0, edit, [this] { placeMore(); });
  }
};

TextBox::TextBox(Form& form, std::string name)
    : name_(std::move(name)), widgets_(std::make_unique<Widgets>()) {
  auto* edit = new QPlainTextEdit(form.client());
  edit->setObjectName(ToQString(name_));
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
  widgets_->rest = text_;
  widgets_->edit->clear();
  widgets_->placeMore();
  // The caret goes with the text put in: back to the start, where the view
  // is, so that reading and paging begin at the top. Later pieces go in
  // behind it.
  widgets_->edit->moveCursor(QTextCursor::Start);
  CurrentObserver().textSet(*this);
}

void TextBox::setFont(const Font& font) { widgets_->edit->setFont(ToQFont(font)); }

void TextBox::setAccessibleName(const std::string& name) {
  widgets_->edit->setAccessibleName(ToQString(name));
}

void TextBox::Move(int left, int top, int width, int height) {
  widgets_->edit->setGeometry(left, top, width, height);
}

Box TextBox::box() const {
  const QRect geometry = widgets_->edit->geometry();
  return {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
}

QWidget* TextBox::widget() const { return widgets_->edit; }

}  // namespace forms
