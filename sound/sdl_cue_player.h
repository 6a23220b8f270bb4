#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sound/cue_sounds.h"
#include "sound/sdl_cues_module.h"

namespace sound {

// Plays cues through the SDL2 audio subsystem, one at a time: a new cue cuts
// off the one still playing. A file "<cue>.wav" in the program directory
// replaces the built-in sound of that cue. Without a working audio device
// every cue is silent. The device is opened on the first cue, not on
// construction. The player lives in the SDL module (see sdl_cues_module.h).
class SdlCuePlayer final : public CuePlayer {
 public:
  // Cues are queued as 16-bit mono at this rate; SDL converts them to
  // whatever the device wants.
  static constexpr int kSampleRate = CueSounds::kSampleRate;

  SdlCuePlayer(std::filesystem::path programDirectory, ReadCueFileFunction readCueFile);
  ~SdlCuePlayer() override;
  SdlCuePlayer(const SdlCuePlayer&) = delete;
  SdlCuePlayer& operator=(const SdlCuePlayer&) = delete;

  void play(const std::string& cue) override;

  // Bytes of the current cue still waiting to be played; 0 without a device.
  std::uint32_t queuedBytes() const;

  // Lets the device and SDL's audio go, as destroying the player would, but
  // keeps the sounds: the next cue opens the device again and plays them
  // without reading any wav file again.
  void releaseDevice() override;

  // The samples a cue plays: its wav file's, read on the cue's first use,
  // or the built-in sound.
  const std::vector<std::int16_t>& soundOf(const std::string& cue);

 private:
  bool ensureDevice();
  bool openDevice();
  void dropDevice();

  CueSounds sounds_;
  bool audioInitialised_ = false;
  std::uint32_t device_ = 0;  // an SDL_AudioDeviceID, 0 while none is open
  std::optional<std::chrono::steady_clock::time_point> lastFailure_;
};

}  // namespace sound
