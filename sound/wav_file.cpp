#include "sound/wav_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <string>

namespace sound {
namespace {

// A cue lasts a moment: ten seconds of 48 kHz stereo in 32-bit samples fit,
// and a larger file would stall the cue that loads it.
constexpr std::size_t kLargestWavBytes = 4 * 1024 * 1024;

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
// G.711's eight-bit codings, as telephone recordings and many sound packs
// hold them.
constexpr std::uint16_t kALaw = 6;
constexpr std::uint16_t kMuLaw = 7;
// Its real coding is in the first two bytes of the subformat that follows.
constexpr std::uint16_t kExtensible = 0xFFFE;

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

struct Format {
  std::uint16_t coding = 0;
  std::uint32_t channels = 0, rate = 0, frameBytes = 0, sampleBits = 0;
};

struct Chunks {
  std::optional<Format> format;
  std::optional<std::string_view> data;
};

std::optional<Format> ReadFormat(std::string_view chunk) {
  if (chunk.size() < 16) return std::nullopt;
  Format format{static_cast<std::uint16_t>(LittleEndian(chunk, 0, 2)), LittleEndian(chunk, 2, 2),
                LittleEndian(chunk, 4, 4), LittleEndian(chunk, 12, 2), LittleEndian(chunk, 14, 2)};
  if (format.coding == kExtensible) {
    if (chunk.size() < 26) return std::nullopt;
    format.coding = static_cast<std::uint16_t>(LittleEndian(chunk, 24, 2));
  }
  return format;
}

// The chunks in any order; a data chunk cut short by the file's end keeps
// what it holds.
Chunks ReadChunks(std::string_view bytes) {
  Chunks chunks;
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return chunks;
  }
  std::size_t at = 12;
  while (bytes.size() - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t size = LittleEndian(bytes, at + 4, 4);
    const std::string_view body = bytes.substr(at + 8, size);
    if (id == "fmt " && !chunks.format) chunks.format = ReadFormat(body);
    if (id == "data" && !chunks.data) chunks.data = body;
    if (size >= bytes.size() - at - 8) break;
    at += 8 + size + (size % 2);  // a chunk of odd size is padded to an even one
  }
  return chunks;
}

bool IsPlayable(const Format& format) {
  const bool knownSamples =
      (format.coding == kPcm && format.sampleBits >= 8 && format.sampleBits <= 32 &&
       format.sampleBits % 8 == 0) ||
      (format.coding == kFloat && format.sampleBits == 32) ||
      ((format.coding == kALaw || format.coding == kMuLaw) && format.sampleBits == 8);
  return knownSamples && format.channels > 0 && format.rate > 0 &&
         format.frameBytes >= format.channels * (format.sampleBits / 8);
}

// A G.711 byte as the 16-bit sample it stands for: a sign, a three-bit
// exponent and a four-bit mantissa, stored inverted (mu-law) or with every
// other bit flipped (A-law).
int MuLawSample(std::uint32_t byte) {
  const std::uint32_t code = ~byte & 0xFF;
  const int magnitude = static_cast<int>((((code & 0x0F) << 3) + 0x84) << ((code >> 4) & 7));
  return (code & 0x80) ? 0x84 - magnitude : magnitude - 0x84;
}
int ALawSample(std::uint32_t byte) {
  const std::uint32_t code = byte ^ 0x55;
  const std::uint32_t exponent = (code >> 4) & 7, mantissa = code & 0x0F;
  const int magnitude = static_cast<int>(
      exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1));
  return (code & 0x80) ? magnitude : -magnitude;
}

// A float sample that is no number would spread to its neighbours through the
// mixing and the interpolation and come out at full scale: it is silence.
double FloatSample(std::uint32_t raw) {
  const float value = std::bit_cast<float>(raw);
  return std::isnan(value) ? 0.0 : std::clamp(double{value}, -1.0, 1.0);
}

// One sample, from -1 to 1. Eight-bit samples are unsigned, the others signed.
double SampleAt(std::string_view data, std::size_t at, const Format& format) {
  const int bytes = static_cast<int>(format.sampleBits / 8);
  const std::uint32_t raw = LittleEndian(data, at, bytes);
  if (format.coding == kMuLaw) return MuLawSample(raw) / 32768.0;
  if (format.coding == kALaw) return ALawSample(raw) / 32768.0;
  if (format.coding == kFloat) return FloatSample(raw);
  if (bytes == 1) return (static_cast<double>(raw) - 128.0) / 128.0;
  const int unused = 32 - 8 * bytes;
  const auto value = static_cast<std::int32_t>(raw << unused) >> unused;
  return value / std::ldexp(1.0, 8 * bytes - 1);
}

std::vector<double> MixToMono(std::string_view data, const Format& format, std::size_t frames) {
  std::vector<double> mono(frames);
  const std::size_t sampleBytes = format.sampleBits / 8;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    double sum = 0.0;
    for (std::size_t channel = 0; channel < format.channels; ++channel) {
      sum += SampleAt(data, frame * format.frameBytes + channel * sampleBytes, format);
    }
    mono[frame] = sum / format.channels;
  }
  return mono;
}

// Linear interpolation: a cue's few sounds need nothing finer.
std::vector<std::int16_t> Resample(const std::vector<double>& mono, std::uint32_t rate,
                                   int sampleRate) {
  const std::size_t frames = static_cast<std::size_t>(
      static_cast<std::uint64_t>(mono.size()) * static_cast<std::uint64_t>(sampleRate) / rate);
  std::vector<std::int16_t> samples(frames);
  const double step = static_cast<double>(rate) / sampleRate;
  for (std::size_t i = 0; i < frames; ++i) {
    const double position = static_cast<double>(i) * step;
    const auto before = static_cast<std::size_t>(position);
    const std::size_t after = std::min(before + 1, mono.size() - 1);
    const double fraction = position - static_cast<double>(before);
    const double level = mono[before] * (1.0 - fraction) + mono[after] * fraction;
    samples[i] =
        static_cast<std::int16_t>(std::clamp(std::lround(level * 32768.0), -32768L, 32767L));
  }
  return samples;
}

}  // namespace

std::optional<std::vector<std::int16_t>> DecodeWav(std::string_view bytes, int sampleRate) {
  const Chunks chunks = ReadChunks(bytes);
  if (!chunks.format || !chunks.data || !IsPlayable(*chunks.format) || sampleRate <= 0) {
    return std::nullopt;
  }
  const Format& format = *chunks.format;
  const std::size_t frames = chunks.data->size() / format.frameBytes;
  if (frames == 0 || frames / format.rate >= kLongestWavSeconds) return std::nullopt;
  std::vector<std::int16_t> samples =
      Resample(MixToMono(*chunks.data, format, frames), format.rate, sampleRate);
  if (samples.empty()) return std::nullopt;  // resampled down to nothing
  return samples;
}

std::optional<std::vector<std::int16_t>> LoadWav(const std::filesystem::path& file, int sampleRate,
                                                 ReadCueFileFunction readCueFile) {
  const std::optional<std::string> bytes = readCueFile(file, kLargestWavBytes);
  if (!bytes) return std::nullopt;
  return DecodeWav(*bytes, sampleRate);
}

}  // namespace sound
