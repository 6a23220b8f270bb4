#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "sound/sdl_cues_module.h"

namespace sound {

// The sound of a wav file as mono 16-bit samples at sampleRate. Nothing when
// the file is missing, unreadable, too large, broken or holds no sound. The
// file is read through `readFileStart`, never opened here.
std::optional<std::vector<std::int16_t>> LoadWav(const std::filesystem::path& file, int sampleRate,
                                                 ReadFileStartFunction readFileStart);

}  // namespace sound
