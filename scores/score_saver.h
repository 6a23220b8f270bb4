#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <optional>

#include "forms/delay.h"
#include "scores/high_score_file.h"

namespace scores {

// Saves a table of bests into its file on a thread of its own, so that a
// disk that takes seconds over a save holds up neither the window nor the
// game's clock; a save that takes no more than a moment is over before
// save() returns, as if made there. One save runs at a time, and one asked
// for meanwhile follows it with the table as it stands then: saves land in
// the order asked. A save that did not succeed is tried again, shortly and
// at every save asked for, until it does.
class ScoreSaver {
 public:
  // Each result, on the window's thread; `asked` is false for a try again.
  using Told = std::function<void(const SaveResult& result, bool asked)>;
  ScoreSaver(HighScoreFile& file, rules::HiScoreTable& bests, Told told);
  ~ScoreSaver();
  ScoreSaver(const ScoreSaver&) = delete;
  ScoreSaver& operator=(const ScoreSaver&) = delete;

  void save(SaveKind kind);
  // The bests are not all in the file yet: a save runs, or did not succeed.
  bool unsaved() const { return running_.valid() || failed_.has_value(); }
  // The try again of a save that did not succeed.
  forms::Delay& retry() { return retry_; }
  // The end of the program: waits for the save that runs, then, while the
  // bests are not all saved, tries once more, giving another copy up to
  // `wait` to let go of the folder's lock. The last result.
  SaveResult finish(std::chrono::milliseconds wait);

 private:
  void start(SaveKind kind, bool asked);
  void check();
  void note(const SaveResult& result, SaveKind kind);
  void take(const SaveResult& result);

  HighScoreFile& file_;
  rules::HiScoreTable& bests_;
  Told told_;
  // The save that runs, what it was given, and what it is.
  std::future<SaveResult> running_;
  rules::HiScoreTable saving_{};
  SaveKind runningKind_ = SaveKind::Bests;
  bool runningAsked_ = false;
  // A save asked for while one ran.
  std::optional<SaveKind> next_;
  // What the last save was, while it has not succeeded.
  std::optional<SaveKind> failed_;
  forms::Delay retry_;
  forms::Delay watch_;
};

}  // namespace scores
