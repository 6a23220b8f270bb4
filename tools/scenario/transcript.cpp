/*
 * Receives the game's notifications and writes them as lines of text, in order. Most become a line
 * at once through line(); three kinds of repeated assignment only mark a run as pending in run_,
 * and flush() later writes one line from the state the form has by then. line() flushes first, so
 * a pending run comes out ahead of whatever follows it. Reports that depend on which control
 * changed need watch() to have been called before.
 */
#include "tools/scenario/transcript.h"

#include <cstdio>
#include <ostream>

#include "forms/program.h"
#include "forms/text_box.h"
#include "game/form1.h"
#include "rules/utf8.h"

namespace {

// The escape of a character the transcript writes as two, or nothing.
const char* EscapeOf(char c) {
  switch (c) {
    case '\r': return "\\r";
    case '\n': return "\\n";
    case '"': return "\\\"";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

// C0 controls and DEL: a terminal acts on them, and a reader may take one
// for the end of a line.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; }

std::string FormatNumber(double value) {
  char text[32];
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and a whole number
  // such as 120 has no decimal point.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// Whether `item` is one of the family's members, not a namesake elsewhere.
template <class Control>
bool IsMember(const forms::Drawable& item, const forms::ControlArray<Control>& family) {
  // The index is checked against the family's range before it is used to fetch a member; comparing
  // addresses then rules out another control with the same index.
  return item.Index() >= 0 && item.Index() < family.size() && &item == &family(item.Index());
}

}  // namespace

std::string Quoted(std::string_view text) {
  std::string result = "\"";
  while (!text.empty()) {
    const std::size_t length = rules::Utf8SequenceLength(text);
    if (const char* escape = EscapeOf(text[0])) {
      result += escape;
    } else if (length > 0 && !IsControl(text[0])) {
      result.append(text.substr(0, length));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[0]));
      result += escaped;
    }
    // A length of 0 marks a byte that starts no valid sequence: it is written as \xHH and skipped
    // alone, so reading resumes at the very next byte. A tab is valid but a control, and comes out
    // as \x09.
    text.remove_prefix(length > 0 ? length : 1);
  }
  return result + "\"";
}

std::string MenuName(const forms::Menu& menu) {
  if (menu.Index() < 0) return menu.Name();
  return menu.Name() + "(" + std::to_string(menu.Index()) + ")";
}

void Transcript::line(const std::string& text) {
  flush();
  out_ << text << '\n';
  out_.flush();
}

void Transcript::stepDone(const std::string& step) {
  if (marks_ == StepMarks::On) line("done " + step);
}

void Transcript::begin(Run run) {
  // Another assignment of the same kind extends the pending run; a different kind writes out the
  // old one first.
  if (run_ != run) flush();
  run_ = run;
}

void Transcript::flush() {
  const Run ended = run_;
  // Cleared before writing, so a run is written once. With shapes 2 and 5 visible by now the line
  // is "shapes 2 5", however many assignments led there; with none visible it is just "shapes".
  run_ = Run::None;
  if (ended == Run::None || !form_) return;
  std::string text;
  switch (ended) {
    case Run::Shapes:
      text = "shapes";
      for (int i = 0; i < form_->ShapeChr.size(); ++i) {
        if (form_->ShapeChr(i).Visible()) text.append(" ").append(std::to_string(i));
      }
      break;
    case Run::MarksHidden: text = "marks hidden"; break;
    case Run::Goal: text = "goal " + FormatNumber(form_->GoalLine.X1()); break;
    case Run::None: break;
  }
  out_ << text << '\n';
}

void Transcript::captionSet(const forms::Label& label) {
  if (form_ && &label == &form_->Label1) line("label " + Quoted(label.Caption()));
}

void Transcript::intervalSet(const forms::Timer& timer) {
  line("timer " + std::to_string(timer.Interval()));
}

void Transcript::enabledSet(const forms::Menu& menu) {
  if (!menu.Parent()) line("menu " + MenuName(menu) + (menu.Enabled() ? " on" : " off"));
}

void Transcript::checkedSet(const forms::Menu& menu) {
  line("check " + MenuName(menu) + (menu.Checked() ? " on" : " off"));
}

void Transcript::cursorSet(const forms::PictureBox&, const std::filesystem::path& file) {
  line("cursor " + Quoted(forms::Utf8FromPath(file.filename())));
}

void Transcript::visibleSet(const forms::Drawable& item) {
  if (!form_) return;
  if (IsMember(item, form_->ShapeChr)) {
    begin(Run::Shapes);
  } else if (IsMember(item, form_->Line1)) {
    // Each mark shown has its own position and gets its own line, while hiding them is gathered
    // into one. The cast relies on IsMember() having matched the address to a Line1 member.
    if (item.Visible()) {
      const auto& mark = static_cast<const forms::Line&>(item);
      line("mark " + std::to_string(item.Index()) + " " + FormatNumber(mark.X1()));
    } else {
      begin(Run::MarksHidden);
    }
  }
}

void Transcript::lineMoved(const forms::Line& moved) {
  if (form_ && &moved == &form_->GoalLine) begin(Run::Goal);
}

void Transcript::textSet(const forms::TextBox& box) { line("helptext " + Quoted(box.Text())); }

void Transcript::shown(const forms::Form& form) { line("show " + form.Name()); }
void Transcript::hidden(const forms::Form& form) { line("hide " + form.Name()); }
void Transcript::unloaded(const forms::Form& form) { line("unload " + form.Name()); }

void Transcript::fileSaved(const std::filesystem::path& file, std::string_view bytes) {
  line("write " + Quoted(forms::Utf8FromPath(file.filename())) + " " + Quoted(bytes));
}

void Transcript::programEnded() {
  line("end");
  // Only noted here; the loops in Script test ended() and stop.
  ended_ = true;
}

void Transcript::variableSet(std::string_view name, long long value) {
  if (name == "GameState") line("state " + std::to_string(value));
}
