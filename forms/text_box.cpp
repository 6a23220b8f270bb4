#include "forms/text_box.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <string>
#include <string_view>

#include "forms/form.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

// What the box takes in one go; a long text goes in piece by piece.
constexpr int kLinesAtOnce = 2000;
constexpr std::size_t kBytesAtOnce = 256 << 10;
// A line is laid out whole, all its glyphs, before any of it shows: a
// longer one is shown in parts of this many bytes, one under the other.
constexpr std::size_t kLongestShownLine = 4096;

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Where the first part of a long line ends: no character is cut in two
// (unless the bytes are no UTF-8 at all).
std::size_t PartEnd(std::string_view line) {
  std::size_t end = kLongestShownLine;
  while (end > 0 && IsContinuationByte(line[end])) --end;
  return end > 0 ? end : kLongestShownLine;
}

// The next lines of `rest` as the box shows them, taken off it. A piece
// ends after a LF, so it never parts the CR LF that the cursor takes as one
// line break; a part of a long line ends with a LF of its own.
std::string NextPiece(std::string_view& rest) {
  std::string piece;
  for (int line = 0; line < kLinesAtOnce && piece.size() < kBytesAtOnce && !rest.empty(); ++line) {
    const std::size_t lineEnd = rest.find('\n');
    std::size_t take = lineEnd == std::string_view::npos ? rest.size() : lineEnd + 1;
    const bool tooLong = take > kLongestShownLine + 1;
    if (tooLong) take = PartEnd(rest);
    piece += rest.substr(0, take);
    if (tooLong) piece += '\n';
    rest.remove_prefix(take);
  }
  return piece;
}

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
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToQString(NextPiece(rest)));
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
