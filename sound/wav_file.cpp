#include "sound/wav_file.h"

#include <SDL.h>

#include <cstring>
#include <memory>

namespace sound {
namespace {

// A cue lasts a moment: ten seconds of 48 kHz stereo in 32-bit samples fit,
// and a larger file would stall the cue that loads it.
constexpr std::size_t kLargestWavBytes = 4 * 1024 * 1024;
// A long recording would take much memory once converted.
constexpr Uint32 kLongestWavSeconds = 10;

struct WavData {
  SDL_AudioSpec audio{};
  std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> bytes{nullptr, SDL_FreeWAV};
  Uint32 length = 0;
};

std::optional<WavData> ReadWav(const std::filesystem::path& file,
                               ReadFileStartFunction readFileStart) {
  const platform::FileRead read = readFileStart(file, kLargestWavBytes);
  if (read.failure != platform::FileFailure::None || read.cutShort) return std::nullopt;
  SDL_RWops* stream = SDL_RWFromConstMem(read.bytes.data(), static_cast<int>(read.bytes.size()));
  if (stream == nullptr) return std::nullopt;
  WavData wav;
  Uint8* bytes = nullptr;
  // The 1 hands the stream to SDL, which closes it whether or not it reads.
  if (SDL_LoadWAV_RW(stream, 1, &wav.audio, &bytes, &wav.length) == nullptr) return std::nullopt;
  wav.bytes = {bytes, SDL_FreeWAV};
  return wav;
}

// Converts whole frames only: SDL's converter expects no partial frame.
std::optional<std::vector<std::int16_t>> ConvertToMono16(const WavData& wav, int sampleRate) {
  const Uint32 frameBytes = SDL_AUDIO_BITSIZE(wav.audio.format) / 8 * wav.audio.channels;
  if (frameBytes == 0 || wav.audio.freq <= 0) return std::nullopt;
  const Uint32 frames = wav.length / frameBytes;
  if (frames == 0 || frames / static_cast<Uint32>(wav.audio.freq) >= kLongestWavSeconds) {
    return std::nullopt;
  }
  const Uint32 length = frames * frameBytes;
  SDL_AudioCVT converter;
  const int needed = SDL_BuildAudioCVT(&converter, wav.audio.format, wav.audio.channels,
                                       wav.audio.freq, AUDIO_S16SYS, 1, sampleRate);
  if (needed < 0) return std::nullopt;
  std::vector<Uint8> work(static_cast<std::size_t>(length) * (needed ? converter.len_mult : 1));
  std::memcpy(work.data(), wav.bytes.get(), length);
  std::size_t convertedBytes = length;
  if (needed) {
    converter.buf = work.data();
    converter.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&converter) != 0) return std::nullopt;
    convertedBytes = static_cast<std::size_t>(converter.len_cvt);
  }
  std::vector<std::int16_t> samples(convertedBytes / sizeof(std::int16_t));
  if (samples.empty()) return std::nullopt;  // resampled down to nothing
  std::memcpy(samples.data(), work.data(), samples.size() * sizeof(std::int16_t));
  return samples;
}

}  // namespace

std::optional<std::vector<std::int16_t>> LoadWav(const std::filesystem::path& file, int sampleRate,
                                                 ReadFileStartFunction readFileStart) {
  const std::optional<WavData> wav = ReadWav(file, readFileStart);
  if (!wav) return std::nullopt;
  return ConvertToMono16(*wav, sampleRate);
}

}  // namespace sound
