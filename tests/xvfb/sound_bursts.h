#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A stretch of sound in a recording: samples louder than the noise floor,
// with no silence of `gap` or more inside.
struct Burst {
  int start = 0;   // the first loud sample
  int length = 0;  // up to and including the last loud sample
};

// The bursts of `samples`; one whose end is not yet followed by a gap of
// silence counts only when `includeUnfinished` holds.
std::vector<Burst> FindBursts(std::span<const std::int16_t> samples, int gap,
                              bool includeUnfinished = true);
