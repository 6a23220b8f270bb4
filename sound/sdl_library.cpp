#include "sound/sdl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace sound {
namespace {

// SDL_QueueAudio and its kin, which the player is built on, came with 2.0.4.
constexpr SDL_version kMinimumVersion{2, 0, 4};

constexpr const char* kSdlFile = "libSDL2-2.0.so.0";

bool IsAtLeast(const SDL_version& version, const SDL_version& minimum) {
  if (version.major != minimum.major) return version.major > minimum.major;
  if (version.minor != minimum.minor) return version.minor > minimum.minor;
  return version.patch >= minimum.patch;
}

std::string VersionText(const SDL_version& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& failure) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) failure = std::string("it has no ") + name;
  return function != nullptr;
}

bool ResolveAll(void* library, SdlLibrary& sdl, std::string& failure) {
  const auto resolve = [&](const char* name, auto& function) {
    return Resolve(library, name, function, failure);
  };
  decltype(&::SDL_GetVersion) getVersion = nullptr;
  if (!resolve("SDL_GetVersion", getVersion)) return false;
  SDL_version version{};
  getVersion(&version);
  if (!IsAtLeast(version, kMinimumVersion)) {
    failure = "it is version " + VersionText(version) + ", the game needs " +
              VersionText(kMinimumVersion) + " or later";
    return false;
  }
  return resolve("SDL_SetHint", sdl.SetHint) && resolve("SDL_InitSubSystem", sdl.InitSubSystem) &&
         resolve("SDL_QuitSubSystem", sdl.QuitSubSystem) && resolve("SDL_WasInit", sdl.WasInit) &&
         resolve("SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
         resolve("SDL_CloseAudioDevice", sdl.CloseAudioDevice) &&
         resolve("SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
         resolve("SDL_GetAudioDeviceStatus", sdl.GetAudioDeviceStatus) &&
         resolve("SDL_QueueAudio", sdl.QueueAudio) &&
         resolve("SDL_ClearQueuedAudio", sdl.ClearQueuedAudio) &&
         resolve("SDL_GetQueuedAudioSize", sdl.GetQueuedAudioSize) &&
         resolve("SDL_RWFromConstMem", sdl.RWFromConstMem) &&
         resolve("SDL_LoadWAV_RW", sdl.LoadWAV_RW) && resolve("SDL_FreeWAV", sdl.FreeWAV) &&
         resolve("SDL_BuildAudioCVT", sdl.BuildAudioCVT) &&
         resolve("SDL_ConvertAudio", sdl.ConvertAudio);
}

}  // namespace

std::optional<SdlLibrary> OpenSdlLibrary(const char* fileName, std::string& failure) {
  void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    failure = dlerror();
    return std::nullopt;
  }
  SdlLibrary sdl{};
  if (ResolveAll(library, sdl, failure)) return sdl;
  failure = std::string(fileName) + " cannot be used: " + failure;
  dlclose(library);
  return std::nullopt;
}

// Never closed: SDL's audio thread and its handlers may outlive any player.
// Tried once, so a missing SDL is told once.
const SdlLibrary* Sdl() {
  static const std::optional<SdlLibrary> sdl = [] {
    std::string failure;
    std::optional<SdlLibrary> opened = OpenSdlLibrary(kSdlFile, failure);
    if (!opened) std::fprintf(stderr, "tessavond: no sound: %s\n", failure.c_str());
    return opened;
  }();
  return sdl ? &*sdl : nullptr;
}

}  // namespace sound
