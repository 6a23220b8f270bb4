#include "forms/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "forms/program.h"
#include "forms/qt_support.h"

namespace forms {

namespace {
MsgBoxResponder responder;

QMessageBox::Icon IconOf(MsgBoxStyle style) {
  switch (style) {
    case MsgBoxStyle::OkWarning: return QMessageBox::Warning;
    case MsgBoxStyle::YesNoQuestion: return QMessageBox::Question;
    case MsgBoxStyle::Ok: break;
  }
  return QMessageBox::NoIcon;
}
}  // namespace

void SetMsgBoxResponder(MsgBoxResponder answer) { responder = std::move(answer); }

std::string MsgBoxDisplayText(std::string_view prompt) {
  std::string text;
  text.reserve(prompt.size());
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    if (prompt[i] == '\r') {
      text += '\n';
      if (i + 1 < prompt.size() && prompt[i + 1] == '\n') ++i;
    } else {
      text += prompt[i];
    }
  }
  return text;
}

MsgBoxResult MsgBox(const std::string& prompt, MsgBoxStyle style) {
  if (responder) return responder(prompt, style);
  const bool question = style == MsgBoxStyle::YesNoQuestion;
  QMessageBox box(IconOf(style), ToQString(AppTitle()), ToQString(MsgBoxDisplayText(prompt)),
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  const int answer = box.exec();
  if (!question) return MsgBoxResult::Ok;
  return answer == QMessageBox::Yes ? MsgBoxResult::Yes : MsgBoxResult::No;
}

}  // namespace forms
