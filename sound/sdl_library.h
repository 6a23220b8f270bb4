#pragma once

#include <SDL.h>

#include <optional>

namespace sound {

// The SDL2 functions the sound code calls. The game does not link SDL:
// loading it pulls in the whole audio stack (sound servers, ALSA, codecs)
// and would slow every start-up, so it is opened when the first cue plays.
struct SdlLibrary {
  decltype(&::SDL_SetHint) SetHint;
  decltype(&::SDL_InitSubSystem) InitSubSystem;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem;
  decltype(&::SDL_WasInit) WasInit;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&::SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
  decltype(&::SDL_QueueAudio) QueueAudio;
  decltype(&::SDL_ClearQueuedAudio) ClearQueuedAudio;
  decltype(&::SDL_GetQueuedAudioSize) GetQueuedAudioSize;
  decltype(&::SDL_RWFromConstMem) RWFromConstMem;
  decltype(&::SDL_LoadWAV_RW) LoadWAV_RW;
  decltype(&::SDL_FreeWAV) FreeWAV;
  decltype(&::SDL_BuildAudioCVT) BuildAudioCVT;
  decltype(&::SDL_ConvertAudio) ConvertAudio;
};

// Opens the shared library of that name and resolves every function above;
// nothing when the library or any one of its functions is missing.
std::optional<SdlLibrary> OpenSdlLibrary(const char* fileName);

// The system's SDL2, opened on the first call and kept for the rest of the
// program; nullptr when it cannot be loaded, and then sound stays silent.
const SdlLibrary* Sdl();

}  // namespace sound
