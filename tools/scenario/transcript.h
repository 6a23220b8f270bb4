#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "forms/observer.h"
#include "sound/cue_player.h"

namespace game {
class Form1;
}  // namespace game

// A text in double quotes: UTF-8 as it is, with \r, \n, \", \\ escaped and
// every byte that is not part of valid UTF-8 written as \xHH.
std::string Quoted(std::string_view text);

// Prints one line per observable effect of the game, in the order the
// effects happen. Runs of assignments that one step of the game makes
// together (showing the vegetable's shapes, hiding all cut marks, moving
// the goal line's two ends) come out as one line when the run ends.
class Transcript final : public forms::Observer {
 public:
  // Without step marks, for a reader that runs one command at a time.
  enum class StepMarks { On, Off };
  explicit Transcript(std::ostream& out, StepMarks marks = StepMarks::On)
      : out_(out), marks_(marks) {}
  void watch(const game::Form1& form) { form_ = &form; }

  void line(const std::string& text);
  void flush();
  // Marks where a step ends (the start-up, a command, one tick), so that
  // every effect can be told by the step that made it.
  void stepDone(const std::string& step);
  bool ended() const { return ended_; }

  void captionSet(const forms::Label&) override;
  void intervalSet(const forms::Timer&) override;
  void enabledSet(const forms::Menu&) override;
  void checkedSet(const forms::Menu&) override;
  void cursorSet(const forms::PictureBox&, const std::filesystem::path&) override;
  void visibleSet(const forms::Drawable&) override;
  void lineMoved(const forms::Line&) override;
  void textSet(const forms::TextBox&) override;
  void shown(const forms::Form&) override;
  void hidden(const forms::Form&) override;
  void unloaded(const forms::Form&) override;
  void fileSaved(const std::filesystem::path&, std::string_view) override;
  void programEnded() override;
  void variableSet(std::string_view, long long) override;

 private:
  enum class Run { None, Shapes, MarksHidden, Goal };
  void begin(Run run);

  std::ostream& out_;
  StepMarks marks_;
  const game::Form1* form_ = nullptr;
  Run run_ = Run::None;
  bool ended_ = false;
};

// Stands in for the sound device: every cue becomes a transcript line.
class RecordingCuePlayer final : public sound::CuePlayer {
 public:
  explicit RecordingCuePlayer(Transcript& transcript) : transcript_(transcript) {}
  void play(const std::string& cue) override { transcript_.line("cue " + Quoted(cue)); }

 private:
  Transcript& transcript_;
};

std::string MenuName(const forms::Menu& menu);
