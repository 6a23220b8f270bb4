#pragma once

#include <filesystem>
#include <string>

#include "sound/cue_player.h"
#include "sound/read_cue_file.h"

// The seam between the game and its SDL player. Loading SDL pulls in the
// whole audio stack (sound servers, ALSA, codecs), which would slow every
// start-up, so the player and everything else that calls SDL are a module of
// their own, linked to SDL, that the game opens when its first cue plays.
// The module exports one symbol: the factory declared at the end.

namespace sound {

// The module's file, which lies beside the program, and its one symbol.
inline constexpr char kSdlCuesModuleName[] = "libtessavond_sdl_cues.so";
inline constexpr char kCreateSdlCuePlayerName[] = "TessavondCreateSdlCuePlayer";

}  // namespace sound

// A new player, owned by the caller, for cues whose wav files lie in
// programDirectory; nullptr when the SDL it was loaded with cannot be used,
// and then `failure` says why.
extern "C" __attribute__((visibility("default"))) sound::CuePlayer* TessavondCreateSdlCuePlayer(
    const std::filesystem::path& programDirectory, sound::ReadCueFileFunction readCueFile,
    std::string& failure);
