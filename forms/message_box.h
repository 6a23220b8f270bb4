#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace forms {

enum class MsgBoxStyle { Ok, OkWarning, YesNoQuestion };
enum class MsgBoxResult { Ok, Yes, No };

// A modal message box titled with the application title; returns the
// button that closed it.
MsgBoxResult MsgBox(const std::string& prompt, MsgBoxStyle style);

// Stands in for the user: answers every box without showing it. Empty
// brings the real boxes back.
using MsgBoxResponder = std::function<MsgBoxResult(const std::string& prompt, MsgBoxStyle style)>;
void SetMsgBoxResponder(MsgBoxResponder responder);

// The text as the box shows it: a line break at every CR LF, every lone CR
// and every lone LF.
std::string MsgBoxDisplayText(std::string_view prompt);

}  // namespace forms
