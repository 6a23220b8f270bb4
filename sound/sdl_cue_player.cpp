#include "sound/sdl_cue_player.h"

#include <SDL.h>

#include <string_view>
#include <utility>

#include "sound/cue_synth.h"
#include "sound/wav_file.h"

namespace sound {
namespace {

// Opening a device can take a noticeable moment, so after a failure the
// player stays silent for a while instead of trying again on every cue.
constexpr std::chrono::seconds kReopenDelay{30};

// About 12 ms at kSampleRate. A cue waits behind what SDL has already handed
// the sound server, a buffer or two: with 1024 frames a press on the board
// took about 33 ms to be heard, with 256 about 9 ms (bench_sound). But SDL
// asks the server for no more than one buffer ahead, and 256 frames broke
// cues up on a loaded machine (heard in the sound server test under the
// sanitizers); 512 stays whole there.
constexpr Uint16 kDeviceBufferFrames = 512;

// A cue name becomes a file name; anything that could leave the program
// directory or name a drive never reaches the file system.
bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::filesystem::path WavFileOf(const std::filesystem::path& directory, const std::string& cue) {
  const std::string name = cue + ".wav";
  return directory / std::u8string(name.begin(), name.end());
}

}  // namespace

SdlCuePlayer::SdlCuePlayer(std::filesystem::path programDirectory,
                           ReadFileStartFunction readFileStart)
    : programDirectory_(std::move(programDirectory)), readFileStart_(readFileStart) {}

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
  if (auto known = sounds_.find(cue); known != sounds_.end()) return known->second;
  std::optional<std::vector<std::int16_t>> replacement;
  if (IsPlainFileName(cue)) {
    replacement = LoadWav(WavFileOf(programDirectory_, cue), kSampleRate, readFileStart_);
  }
  auto samples = replacement ? std::move(*replacement) : SynthesizeCue(cue, kSampleRate);
  return sounds_.emplace(cue, std::move(samples)).first->second;
}

}  // namespace sound
