#include "sound/sdl_cue_player.h"

#include <SDL.h>

#include <utility>

namespace sound {
namespace {

// Opening a device can take a noticeable moment, so after a failure the
// player stays silent for a while instead of trying again on every cue.
constexpr std::chrono::seconds kReopenDelay{30};

// About 9 ms at kSampleRate. A cue waits behind what SDL has already handed
// the sound server, about one and a half buffers: a press on the board was
// heard after 33 ms with 1024 frames, 16.3 with 512, 14.3 with 441, 12.5 with
// 400, 13.1 with 384 (runs spread by a millisecond) and 8 to 9 with 256
// (bench_sound, medians). SDL asks the server to hold no more than one
// buffer ahead, so too small a buffer breaks cues up on a loaded machine:
// with two busy loops on every CPU (scripts/sound-under-load) 256 frames
// broke a cue in 2 to 4 of 4 games, 384 to 512 in none of 4, nor of 6 with
// three loops. SDL passes any size through, a power of two or not.
constexpr Uint16 kDeviceBufferFrames = 400;

}  // namespace

SdlCuePlayer::SdlCuePlayer(std::filesystem::path programDirectory, ReadCueFileFunction readCueFile)
    : sounds_(std::move(programDirectory), readCueFile) {}

SdlCuePlayer::~SdlCuePlayer() { releaseDevice(); }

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
