// Any bytes give either no sound or a sound of at least one sample and below
// the longest a cue may last, at the rate the players ask for.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sound/cue_sounds.h"
#include "sound/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kRate = sound::CueSounds::kSampleRate;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto samples = sound::DecodeWav(bytes, kRate);
  if (!samples) return 0;
  if (samples->empty() || samples->size() > std::size_t{sound::kLongestWavSeconds} * kRate) {
    std::abort();
  }
  return 0;
}
