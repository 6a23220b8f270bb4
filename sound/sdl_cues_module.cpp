#include "sound/sdl_cues_module.h"

#include <SDL.h>

#include "sound/sdl_cue_player.h"

namespace {

// SDL_QueueAudio and its kin, which the player is built on, came with 2.0.4.
constexpr SDL_version kMinimumVersion{2, 0, 4};

bool IsAtLeast(const SDL_version& version, const SDL_version& minimum) {
  if (version.major != minimum.major) return version.major > minimum.major;
  if (version.minor != minimum.minor) return version.minor > minimum.minor;
  return version.patch >= minimum.patch;
}

std::string VersionText(const SDL_version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

}  // namespace

// The version SDL tells at run time, not the one the module was built with:
// the system's SDL may be older than the headers.
sound::CuePlayer* TessavondCreateSdlCuePlayer(const std::filesystem::path& programDirectory,
                                              sound::ReadCueFileFunction readCueFile,
                                              std::string& failure) {
  SDL_version version{};
  SDL_GetVersion(&version);
  if (!IsAtLeast(version, kMinimumVersion)) {
    failure = "libSDL2 is version " + VersionText(version) + ", the game needs " +
              VersionText(kMinimumVersion) + " or later";
    return nullptr;
  }
  return new sound::SdlCuePlayer(programDirectory, readCueFile);
}
