#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "forms/delay.h"
#include "sound/cue_player.h"
#include "sound/pulse_cues_module.h"
#include "sound/sdl_cues_module.h"

namespace sound {

// The game's player. Each cue goes to the sound server whole, through the
// sound server module; where no server answers it goes to SDL, through the
// SDL module, and the next cue asks the server again, so a server that
// starts late or restarts is heard from the next cue on. Both modules are
// opened on the first cue that needs them, so that start-up loads nothing of
// the audio stack. SDL_AUDIODRIVER, when set, names the output SDL is to
// use, and then every cue goes to SDL. The server's stream or SDL's open
// device costs the server (and SDL's thread the game) something even in
// silence, so both are let go once no cue has sounded for a while (longer
// than any cue lasts) and opened again by the next cue: a game that waits
// costs nothing. The server's connection, idle, stays.
class DeviceReleasingPlayer final : public CuePlayer {
 public:
  static constexpr std::chrono::seconds kSilenceBeforeRelease{5};

  explicit DeviceReleasingPlayer(std::filesystem::path programDirectory);

  void play(const std::string& cue) override;
  // Lets the server's stream and SDL's device go now, as the silence does
  // when it ends.
  void releaseDevice() override;

  // The silence after the last cue, which ends by letting the device go.
  forms::Delay& silence() { return silence_; }

 private:
  void playThroughSdl(const std::string& cue);

  std::filesystem::path programDirectory_;
  bool serverAsked_ = false;
  bool sdlAsked_ = false;
  std::unique_ptr<ServerCuePlayer> server_;  // none before the first cue, or without its module
  std::unique_ptr<CuePlayer> sdl_;           // none before it is needed, or without SDL
  forms::Delay silence_;
};

}  // namespace sound
