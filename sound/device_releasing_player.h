#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "forms/delay.h"
#include "sound/cue_player.h"
#include "sound/sdl_cues_module.h"

namespace sound {

// The game's player. Its SDL player comes from the SDL module, opened on the
// first cue so that start-up loads nothing of SDL. An open sound device keeps
// a thread that wakes every few milliseconds, even in silence, so the device
// is let go once no cue has sounded for a while (longer than any cue lasts)
// and opened again by the next cue: a game that waits costs nothing.
class DeviceReleasingPlayer final : public CuePlayer {
 public:
  static constexpr std::chrono::seconds kSilenceBeforeRelease{5};

  explicit DeviceReleasingPlayer(std::filesystem::path programDirectory);

  void play(const std::string& cue) override;

  // The silence after the last cue, which ends by letting the device go.
  forms::Delay& silence() { return silence_; }

 private:
  std::filesystem::path programDirectory_;
  bool playerAsked_ = false;
  std::unique_ptr<DevicePlayer> player_;  // none before the first cue, or without SDL
  forms::Delay silence_;
};

}  // namespace sound
