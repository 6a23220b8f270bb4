/*
 * Feeds the lines from RandomPlay one at a time to the script runner and holds the game against
 * its own record of the scores. Each step compares a view taken before its lines with one taken
 * after, which shows the windows that opened and the result that appeared. noteResult raises best_
 * on a record, answered clears it on a reset, and checkSaved expects the form and the score file
 * to match it. An empty string means no fault; the first other one ends playGame and is returned.
 */
#include "tests/soak/soak_run.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "forms/program.h"
#include "game/form1.h"
#include "tests/crash/score_tables.h"

namespace {

// Far more than any game takes: a game that goes on longer hangs.
constexpr int kMostStepsPerGame = 5000;

const std::string kRecordSuffix = " | Hiscore!!";
const std::string kTimeLimitText = "制限時間を超過しました!";

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string TableText(const rules::HiScoreTable& table) {
  return std::to_string(table[0]) + ", " + std::to_string(table[1]) + ", " +
         std::to_string(table[2]);
}

// "Score= 194 | Hiscore!!" or "Score=-131": the score and whether it was a record.
bool ParseResult(std::string label, int& score, bool& record) {
  if (!StartsWith(label, "Score=")) return false;
  record = EndsWith(label, kRecordSuffix);
  if (record) label.resize(label.size() - kRecordSuffix.size());
  // "Score= 194 | Hiscore!!" has lost its suffix by now; dropping the 6 characters of "Score="
  // leaves " 194". The space must go as well, because std::from_chars does not skip it.
  std::string number = label.substr(6);
  if (StartsWith(number, " ")) number.erase(0, 1);
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), score);
  // The number must reach the end of the text, so a label with anything after it is refused.
  return error == std::errc() && end == number.data() + number.size();
}

}  // namespace

// The responder keeps a pointer to this object, so it must stay in place until the destructor
// takes the responder away. script_ writes through transcript_ into said_, which therefore have to
// be declared before it.
SoakRun::SoakRun(game::Form1& form, std::uint32_t seed)
    : form_(form), script_(form, transcript_), play_(seed), best_(form.HiScore) {
  forms::SetMsgBoxResponder([this](const std::string& prompt, forms::MsgBoxStyle style) {
    return script_.answer(prompt, style);
  });
}

SoakRun::~SoakRun() { forms::SetMsgBoxResponder(nullptr); }

// The goal and the ideal width are those of the object selected at this moment.
PlayView SoakRun::view() const {
  return {.state = form_.GameState,
          .helpOpen = form_.HelpDoc != nullptr,
          .aboutOpen = form_.About != nullptr,
          .goalX = double(form_.GoalX[form_.ObjectNo]),
          .idealWidth = form_.IdealWidth[form_.ObjectNo]};
}

void SoakRun::beginGameScript() {
  std::string file;
  std::ifstream in(forms::ProgramFile("SCORE.TXT"), std::ios::binary);
  file.assign(std::istreambuf_iterator<char>(in), {});
  // Earlier steps may have left another object selected, so the script sets it again before the
  // game's own lines.
  gameScript_ = {"# SCORE.TXT before the game: " + Quoted(file),
                 "menu mnuObjectSelect(" + std::to_string(form_.ObjectNo) + ")"};
}

std::string SoakRun::playGame() {
  beginGameScript();
  bool started = false;
  for (int step = 0; step < kMostStepsPerGame; ++step) {
    const PlayView before = view();
    for (const std::string& line : play_.next(before)) {
      if (std::string error = run(line); !error.empty()) return error;
    }
    const PlayView after = view();
    if (std::string error = checkWindows(before, after); !error.empty()) return error;
    // Only the step that enters ShowingResult counts, so waiting while the result stays up does
    // not note it twice.
    if (after.state == game::ShowingResult && before.state != game::ShowingResult) {
      if (std::string error = noteResult(before.state); !error.empty()) return error;
    }
    // The game is also Idle before it starts, while the player opens menus and windows; only a
    // return to Idle after another state ends it.
    started = started || after.state != game::Idle;
    if (started && after.state == game::Idle) {
      ++figures_.games;
      return checkSaved();
    }
  }
  return "the game did not end within " + std::to_string(kMostStepsPerGame) + " steps";
}

std::string SoakRun::run(const std::string& line) {
  gameScript_.push_back(line);
  ++figures_.lines;
  // Emptied before each line, so that what is read below was said by this line alone.
  said_.str({});
  std::istringstream in(line);
  if (script_.run(in) != 0) return "the runner refused the line: " + line;
  transcript_.flush();
  const std::string said = said_.str();
  if (said.empty()) return {};
  return answered(said);
}

// Only the show command's list and the reset question may appear: any other
// box (a failed save, say) or an unavailable control is a fault here.
std::string SoakRun::answered(const std::string& said) {
  // The first line break must be the last character: one list and nothing after it.
  if (StartsWith(said, "msgbox \"-- Hi score --") && said.find('\n') == said.size() - 1) return {};
  if (said == "question \"ハイスコアを初期化します。\\r\\nよろしいですか？\" no\n") {
    ++figures_.resetsNo;
    return checkSaved();
  }
  if (said == "question \"ハイスコアを初期化します。\\r\\nよろしいですか？\" yes\n") {
    ++figures_.resetsYes;
    // Cleared before the check, so the form and the file must already hold three zeros when the
    // menu line returns. After a "no" the same check demands the old scores.
    best_ = {0, 0, 0};
    return checkSaved();
  }
  return "unexpected: " + said;
}

std::string SoakRun::noteResult(game::GameStateValue before) {
  const std::string label = form_.Label1.Caption();
  // Coming straight from Cutting means the time ran out; a scored game passes through Finished
  // first.
  if (before == game::Cutting) {
    ++figures_.timedOut;
    return label == kTimeLimitText ? std::string{}
                                   : "a game ended out of time with the label " + Quoted(label);
  }
  int score = 0;
  bool record = false;
  if (before != game::Finished || !ParseResult(label, score, record)) {
    return "a game ended with the label " + Quoted(label);
  }
  ++figures_.scored;
  std::int16_t& best = best_[form_.ObjectNo];
  // Only a higher score is a record: 194 against a best of 194 is not, nor is a negative score
  // against 0.
  if (record != (score > best)) {
    return "score " + std::to_string(score) + " against a best of " + std::to_string(best) +
           (record ? " was called a record" : " was not called a record");
  }
  if (record) {
    ++figures_.records;
    best = static_cast<std::int16_t>(score);
  }
  return {};
}

std::string SoakRun::checkWindows(const PlayView& before, const PlayView& after) {
  if (after.helpOpen && !before.helpOpen) ++figures_.helpOpenings;
  if (after.aboutOpen && !before.aboutOpen) ++figures_.aboutOpenings;
  const bool secondaryOpen = after.helpOpen || after.aboutOpen;
  // Equal values mean that both are shown or neither is; exactly one side may be visible.
  if (form_.Me.Visible() == secondaryOpen) {
    return secondaryOpen ? "the main window is shown beside a secondary window"
                         : "the main window stayed hidden with no other window open";
  }
  return {};
}

std::string SoakRun::checkSaved() const {
  if (form_.HiScore != best_) {
    return "HiScore is " + TableText(form_.HiScore) + ", the best scores seen are " +
           TableText(best_);
  }
  std::ifstream in(forms::ProgramFile("SCORE.TXT"), std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  // Read in binary and compared byte for byte, so a changed line end counts as a difference too.
  if (file != FileHolding(best_)) {
    return "SCORE.TXT holds " + Quoted(file) + " for HiScore " + TableText(best_);
  }
  return {};
}
