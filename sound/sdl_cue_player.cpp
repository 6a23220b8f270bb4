#include "sound/sdl_cue_player.h"

#include <SDL.h>

#include <utility>

namespace sound {
namespace {

// Opening a device can take a noticeable moment, so after a failure the
// player stays silent for a while instead of trying again on every cue.
constexpr std::chrono::seconds kReopenDelay{30};

// About 9 ms at kSampleRate. A cue waits behind what SDL has already handed
// the sound server, about one and a half buffers, so a shorter buffer is
// heard sooner; but SDL asks the server to hold no more than one buffer
// ahead, so too short a one breaks cues up on a loaded machine. What each
// size gave is in bench/RESULTS.md. SDL passes any size through, a power of
// two or not.
constexpr Uint16 kDeviceBufferFrames = 400;

}  // namespace

SdlCuePlayer::SdlCuePlayer(std::filesystem::path programDirectory, ReadCueFileFunction readCueFile)
    : sounds_(std::move(programDirectory), readCueFile) {}

SdlCuePlayer::~SdlCuePlayer() {
  releaseDevice();
  // SDL keeps each thread's error text until that thread lets it go, and the
  // cue thread is ours, not SDL's: it ends with the player, so the player
  // hands its thread's storage back.
  SDL_TLSCleanup();
}

void SdlCuePlayer::releaseDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (audioInitialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioInitialised_ = false;
}

void SdlCuePlayer::play(const std::string& cue) {
  if (!ensureDevice()) return;
  const std::vector<std::int16_t>& samples = soundOf(cue);
  SDL_ClearQueuedAudio(device_);
  const auto bytes = static_cast<Uint32>(samples.size() * sizeof(std::int16_t));
  if (SDL_QueueAudio(device_, samples.data(), bytes) != 0) dropDevice();
}

std::uint32_t SdlCuePlayer::queuedBytes() const {
  return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_);
}

bool SdlCuePlayer::ensureDevice() {
  if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) dropDevice();
  if (device_ != 0) return true;
  if (lastFailure_ && std::chrono::steady_clock::now() - *lastFailure_ < kReopenDelay) return false;
  if (openDevice()) return true;
  lastFailure_ = std::chrono::steady_clock::now();
  return false;
}

bool SdlCuePlayer::openDevice() {
  if (!audioInitialised_) {
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Vorzen!!Tessavond");
    // Otherwise SDL turns SIGINT and SIGTERM into quit events that nobody
    // reads, and Ctrl+C, kill or a logout do nothing while the device is open.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    audioInitialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!audioInitialised_) return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = kDeviceBufferFrames;
  // No allowed changes: SDL converts our format to the device's itself, so
  // every queued byte is in the format the sounds were made in.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlCuePlayer::dropDevice() {
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  lastFailure_ = std::chrono::steady_clock::now();
}

const std::vector<std::int16_t>& SdlCuePlayer::soundOf(const std::string& cue) {
  return sounds_.of(cue);
}

}  // namespace sound
