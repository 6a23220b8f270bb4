#include "scores/score_saver.h"

#include <system_error>
#include <utility>

#include "forms/timer.h"

namespace scores {

namespace {

using namespace std::chrono_literals;

// How long the window waits for a save before it lets the save go on
// behind it: an ordinary disk is done well within it, and the result is
// then taken in where the save was asked for.
constexpr auto kPatience = 100ms;
// While a save goes on behind the window, it looks this often for the end.
constexpr auto kWatchInterval = 20ms;
// Another copy's save in the same moment is waited for this long: the
// window is not held up by it, nor a try again needed.
constexpr auto kLockWait = 50ms;
// Another copy stalled in its save (or a disk that is full, a file put back
// after it was briefly a folder) is given this long before the next try.
constexpr auto kRetryInterval = 200ms;

bool IsReady(const std::future<SaveResult>& running, std::chrono::milliseconds wait) {
  return running.wait_for(wait) == std::future_status::ready;
}

}  // namespace

ScoreSaver::ScoreSaver(HighScoreFile& file, rules::HiScoreTable& bests, Told told)
    : file_(file),
      bests_(bests),
      told_(std::move(told)),
      retry_(kRetryInterval,
             [this] {
               if (failed_ && !running_.valid()) start(*failed_, false);
             }),
      watch_(kWatchInterval, [this] { check(); }) {}

ScoreSaver::~ScoreSaver() {
  if (running_.valid()) running_.wait();
}

void ScoreSaver::save(SaveKind kind) {
  if (running_.valid()) {
    // A reset asked for in the meantime stays one, whatever follows it.
    if (next_ != SaveKind::Reset) next_ = kind;
    return;
  }
  start(kind, true);
}

// Under the manual clock of the tests no time passes by itself, and a save
// is awaited to its end.
void ScoreSaver::start(SaveKind kind, bool asked) {
  saving_ = bests_;
  runningKind_ = kind;
  runningAsked_ = asked;
  auto job = [this, table = saving_, kind] { return file_.save(table, kind, kLockWait); };
  try {
    running_ = std::async(std::launch::async, job);
  } catch (const std::system_error&) {  // no thread to be had: the save is made here
    take(job());
    return;
  }
  if (forms::Timer::manualClock() || IsReady(running_, kPatience)) {
    take(running_.get());
    return;
  }
  watch_.start();
}

void ScoreSaver::check() {
  if (!running_.valid()) return;
  if (!IsReady(running_, std::chrono::milliseconds(0))) {
    watch_.start();
    return;
  }
  take(running_.get());
}

// What the window changed while the save ran is newer than what the save
// found, and goes into the save that follows; a reset asked for meanwhile
// takes nothing in of what the save found.
void ScoreSaver::note(const SaveResult& result, SaveKind kind) {
  if (next_ != SaveKind::Reset) bests_ = rules::MergeScoreTables(bests_, saving_, result.bests);
  failed_ = result.outcome == SaveOutcome::Saved ? std::nullopt : std::optional(kind);
}

void ScoreSaver::take(const SaveResult& result) {
  note(result, runningKind_);
  if (!failed_) retry_.stop();
  told_(result, runningAsked_);
  if (next_) {
    const SaveKind kind = *std::exchange(next_, std::nullopt);
    start(kind, true);
  } else if (failed_) {
    retry_.start();
  }
}

SaveResult ScoreSaver::finish(std::chrono::milliseconds wait) {
  if (running_.valid()) {
    const SaveResult result = running_.get();
    note(result, runningKind_);
    told_(result, false);
  }
  const std::optional<SaveKind> kind = next_ ? std::exchange(next_, std::nullopt) : failed_;
  if (!kind) return {.outcome = SaveOutcome::Saved, .bests = bests_};
  saving_ = bests_;
  SaveResult result = file_.save(bests_, *kind, wait);
  note(result, *kind);
  told_(result, false);
  return result;
}

}  // namespace scores
