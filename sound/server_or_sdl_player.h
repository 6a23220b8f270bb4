#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sound/cue_player.h"
#include "sound/pulse_cues_module.h"
#include "sound/sdl_cues_module.h"

namespace sound {

// Chooses, cue by cue, between the sound server and SDL. Each cue goes to
// the sound server whole, through the sound server module; where no server
// answers it goes to SDL, through the SDL module, and the next cue asks the
// server again, so a server that starts late or restarts is heard from the
// next cue on. Both modules are opened on the first cue that needs them, so
// that start-up loads nothing of the audio stack. SDL_AUDIODRIVER, when set,
// names the output SDL is to use, and then every cue goes to SDL. Either
// output may wait on a server that does not answer: the game plays through
// this player on a thread of its own (see cue_thread.h).
class ServerOrSdlPlayer final : public CuePlayer {
 public:
  explicit ServerOrSdlPlayer(std::filesystem::path programDirectory);

  void play(const std::string& cue) override;
  // Lets the server's stream and SDL's device go; the server's connection,
  // idle, stays.
  void releaseDevice() override;

 private:
  void playThroughSdl(const std::string& cue);

  std::filesystem::path programDirectory_;
  bool serverAsked_ = false;
  bool sdlAsked_ = false;
  std::unique_ptr<ServerCuePlayer> server_;  // none before the first cue, or without its module
  std::unique_ptr<CuePlayer> sdl_;           // none before it is needed, or without SDL
};

}  // namespace sound
