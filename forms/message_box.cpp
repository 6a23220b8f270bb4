#include "forms/message_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "forms/program.h"
#include "forms/qt_support.h"
#include "forms/title_bar_states.h"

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

// The box belongs to the window that has the keyboard or, where the window
// system has not said which (Wayland may not), to the one shown: it is placed
// over its owner and stays above it.
QWidget* OwnerOfBox() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && qobject_cast<QMainWindow*>(window)) return window;
  }
  return nullptr;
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
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, OwnerOfBox());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  GuardTitleBarStates(box);
  const int answer = box.exec();
  // Without a window manager nothing gives the keyboard back to the window
  // under the box: its shortcut keys would do nothing until it was clicked.
  // A Wayland compositor gives it back itself, and Qt 6.4 asking it there
  // crashed: its activation request reads the box's shell surface, gone.
  if (QWidget* owner = box.parentWidget();
      owner && owner->isVisible() && QGuiApplication::platformName() != "wayland")
    owner->activateWindow();
  if (!question) return MsgBoxResult::Ok;
  return answer == QMessageBox::Yes ? MsgBoxResult::Yes : MsgBoxResult::No;
}

}  // namespace forms
