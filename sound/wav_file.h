#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "sound/read_cue_file.h"

namespace sound {

// A cue lasts a moment, and a long recording would take much memory once
// converted.
inline constexpr std::uint32_t kLongestWavSeconds = 10;

// The sound of a wav file's bytes as mono 16-bit samples at sampleRate: PCM
// of 8, 16, 24 or 32 bits or 32-bit float, in any number of channels, which
// are mixed. Nothing when the bytes are broken, in another coding, longer
// than a cue may be or hold no sound.
std::optional<std::vector<std::int16_t>> DecodeWav(std::string_view bytes, int sampleRate);

// The same of a wav file, read through `readCueFile`, never opened here.
// Nothing also when the file is missing, unreadable or too large.
std::optional<std::vector<std::int16_t>> LoadWav(const std::filesystem::path& file, int sampleRate,
                                                 ReadCueFileFunction readCueFile);

}  // namespace sound
