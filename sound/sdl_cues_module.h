#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/file_io.h"
#include "sound/cue_player.h"

// The seam between the game and its SDL player. Loading SDL pulls in the
// whole audio stack (sound servers, ALSA, codecs), which would slow every
// start-up, so the player and everything else that calls SDL are a module of
// their own, linked to SDL, that the game opens when its first cue plays.
// The module exports one symbol: the factory declared at the end.

namespace sound {

// A player whose sound device can be let go between cues.
class DevicePlayer : public CuePlayer {
 public:
  // Lets the device go as destroying the player would; the next cue opens
  // it again.
  virtual void releaseDevice() = 0;
};

// The module links neither Qt nor the window layer: the game hands it the
// file layer's reader, which waits for no pipe and reads no endless file.
using ReadFileStartFunction = platform::FileRead (*)(const std::filesystem::path& file,
                                                     std::size_t most);

// The module's file, which lies beside the program, and its one symbol.
inline constexpr char kSdlCuesModuleName[] = "libtessavond_sdl_cues.so";
inline constexpr char kCreateSdlCuePlayerName[] = "TessavondCreateSdlCuePlayer";

}  // namespace sound

// A new player, owned by the caller, for cues whose wav files lie in
// programDirectory; nullptr when the SDL it was loaded with cannot be used,
// and then `failure` says why.
extern "C" __attribute__((visibility("default"))) sound::DevicePlayer* TessavondCreateSdlCuePlayer(
    const std::filesystem::path& programDirectory, sound::ReadFileStartFunction readFileStart,
    std::string& failure);
