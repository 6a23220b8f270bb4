#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "forms/delay.h"
#include "sound/cue_player.h"

namespace sound {

// The game's player: plays the cues of another player on a thread of its
// own, so that no sound server, however it answers or fails to (stopped,
// gone, a socket that takes the connection and never answers), holds the
// window: play() only hands the cue over. The thread plays one cue at a
// time; a cue handed over while another still waits replaces it, as it
// would cut it off at once, and a cue that waited too long for the thread
// is dropped, as its moment is gone: the game plays on silently until the
// server answers again. The server's stream or SDL's open device costs the
// server (and SDL's thread the game) something even in silence, so both are
// let go once no cue has sounded for a while (longer than any cue lasts)
// and opened again by the next cue: a game that waits costs nothing.
class CueThread final : public CuePlayer {
 public:
  static constexpr std::chrono::seconds kSilenceBeforeRelease{5};
  // Far beyond the time from a press to its sound, far below the time a
  // player notices a sound that comes late and alone.
  static constexpr std::chrono::milliseconds kLatestStart{200};
  // How long the end of the program waits for the thread to finish a cue;
  // a thread still held by a server then is left to end with the program.
  static constexpr std::chrono::milliseconds kLongestEnd{500};

  explicit CueThread(std::unique_ptr<CuePlayer> player);
  ~CueThread() override;
  CueThread(const CueThread&) = delete;
  CueThread& operator=(const CueThread&) = delete;

  void play(const std::string& cue) override;
  // Lets the device go now, as the silence does when it ends.
  void releaseDevice() override;

  // The silence after the last cue, which ends by letting the device go.
  forms::Delay& silence() { return silence_; }

  // Returns once the thread has done all it was handed, for a test that
  // looks at what the player did.
  void waitUntilIdle();

 private:
  struct Mailbox;

  std::shared_ptr<Mailbox> mailbox_;  // shared with the thread, which may outlive this
  std::thread thread_;
  forms::Delay silence_;
};

}  // namespace sound
