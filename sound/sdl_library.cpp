/*
 * Loads SDL2 at run time into a table of function pointers. The library is opened, each entry is
 * looked up by name, and the result is kept for the process. Only a complete table is handed out,
 * so callers need not test single pointers.
 */
#include "sound/sdl_library.h"

#include <dlfcn.h>

namespace sound {
namespace {

// Function is deduced from the field passed in, but name and field must be paired by hand.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool ResolveAll(void* library, SdlLibrary& sdl) {
  // Stops at the first missing name, leaving later fields null.
  return Resolve(library, "SDL_SetHint", sdl.SetHint) &&
         Resolve(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
         Resolve(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
         Resolve(library, "SDL_WasInit", sdl.WasInit) &&
         Resolve(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
         Resolve(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice) &&
         Resolve(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
         Resolve(library, "SDL_GetAudioDeviceStatus", sdl.GetAudioDeviceStatus) &&
         Resolve(library, "SDL_QueueAudio", sdl.QueueAudio) &&
         Resolve(library, "SDL_ClearQueuedAudio", sdl.ClearQueuedAudio) &&
         Resolve(library, "SDL_GetQueuedAudioSize", sdl.GetQueuedAudioSize) &&
         Resolve(library, "SDL_RWFromConstMem", sdl.RWFromConstMem) &&
         Resolve(library, "SDL_LoadWAV_RW", sdl.LoadWAV_RW) &&
         Resolve(library, "SDL_FreeWAV", sdl.FreeWAV) &&
         Resolve(library, "SDL_BuildAudioCVT", sdl.BuildAudioCVT) &&
         Resolve(library, "SDL_ConvertAudio", sdl.ConvertAudio);
}

}  // namespace

std::optional<SdlLibrary> OpenSdlLibrary(const char* fileName) {
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  SdlLibrary sdl{};
  if (ResolveAll(library, sdl)) return sdl;
  // Only a failed lookup closes the library: the pointers in a returned table need it loaded.
  dlclose(library);
  return std::nullopt;
}

// Never closed: SDL's audio thread and its handlers may outlive any player.
const SdlLibrary* Sdl() {
  static const std::optional<SdlLibrary> sdl = OpenSdlLibrary("libSDL2-2.0.so.0");
  return sdl ? &*sdl : nullptr;
}

}  // namespace sound
