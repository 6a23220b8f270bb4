#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sound {

// Rates a cue can be synthesized at; any other rate gives no samples.
inline constexpr int kLowestCueRate = 8000;
inline constexpr int kHighestCueRate = 192000;

// The cues with a built-in sound of their own.
inline constexpr std::array<std::string_view, 7> kBuiltInCues{"GameStart", "don", "bu", "kuru",
                                                              "GameEnd",   "gyu", "pp"};

// The built-in sound of a cue as mono 16-bit samples at sampleRate. Each of the
// game's cues has its own sound; any other name gets the default sound. Every
// sound is shorter than two seconds, starts and ends silent and never clips.
std::vector<std::int16_t> SynthesizeCue(std::string_view cue, int sampleRate);

}  // namespace sound
