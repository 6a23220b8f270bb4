/*
 * Callers and a playing thread meet in a mailbox guarded by one mutex and one condition variable.
 * Callers leave at most one cue and one release request; the thread takes both together and calls
 * the player with the mutex unlocked, so a slow player doesn't hold them up. The thread keeps its
 * own share of the mailbox, which stays valid if the destructor detaches it.
 */
#include "sound/cue_thread.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace sound {
namespace {

using Clock = std::chrono::steady_clock;

struct HandedCue {
  std::string name;
  Clock::time_point handed;
};

}  // namespace

// What the game hands the thread, and the player the thread plays on.
struct CueThread::Mailbox {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<HandedCue> cue;
  bool release = false;
  bool playing = false;
  bool stopping = false;
  bool ended = false;
  std::unique_ptr<CuePlayer> player;

  bool empty() const { return !cue && !release; }

  void run() {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return stopping || !empty(); });
      if (stopping) break;
      // A release comes a whole silence after the cue before it: a cue
      // waiting beside it came later.
      const bool releaseFirst = std::exchange(release, false);
      const std::optional<HandedCue> next = std::exchange(cue, std::nullopt);
      // Set under the same lock that empties the mailbox, so waitUntilIdle() can't return between
      // the taking of a cue and its playing.
      playing = true;
      lock.unlock();
      if (releaseFirst) player->releaseDevice();
      // A cue handed over 150 ms ago still plays; one from 250 ms ago is dropped.
      if (next && Clock::now() - next->handed <= kLatestStart) player->play(next->name);
      lock.lock();
      playing = false;
      changed.notify_all();
    }
    // The player is destroyed without the lock: a slow destructor would otherwise keep
    // ~CueThread() from returning at its time limit.
    lock.unlock();
    player.reset();
    lock.lock();
    ended = true;
    changed.notify_all();
  }
};

CueThread::CueThread(std::unique_ptr<CuePlayer> player)
    : mailbox_(std::make_shared<Mailbox>()),
      silence_(kSilenceBeforeRelease, [this] { releaseDevice(); }) {
  mailbox_->player = std::move(player);
  thread_ = std::thread([mailbox = mailbox_] { mailbox->run(); });
}

CueThread::~CueThread() {
  std::unique_lock lock(mailbox_->mutex);
  // The loop checks this before the mailbox, so a cue still waiting is not played.
  mailbox_->stopping = true;
  mailbox_->changed.notify_all();
  if (mailbox_->changed.wait_for(lock, kLongestEnd, [this] { return mailbox_->ended; })) {
    lock.unlock();
    thread_.join();
  } else {
    thread_.detach();
  }
}

void CueThread::play(const std::string& cue) {
  {
    const std::lock_guard lock(mailbox_->mutex);
    mailbox_->cue = HandedCue{cue, Clock::now()};
  }
  mailbox_->changed.notify_all();
  silence_.start();
}

void CueThread::releaseDevice() {
  {
    const std::lock_guard lock(mailbox_->mutex);
    mailbox_->release = true;
  }
  mailbox_->changed.notify_all();
}

void CueThread::waitUntilIdle() {
  std::unique_lock lock(mailbox_->mutex);
  mailbox_->changed.wait(lock, [this] { return mailbox_->empty() && !mailbox_->playing; });
}

}  // namespace sound
