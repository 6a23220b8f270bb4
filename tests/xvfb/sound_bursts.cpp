#include "sound_bursts.h"

#include <cstdlib>

namespace {

// Far below any cue, far above the rounding of a mixer.
constexpr int kNoiseFloor = 100;

}  // namespace

std::vector<Burst> FindBursts(std::span<const std::int16_t> samples, int gap,
                              bool includeUnfinished) {
  std::vector<Burst> bursts;
  int last = -1;  // the last loud sample of the burst being read
  for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
    if (std::abs(samples[i]) <= kNoiseFloor) continue;
    if (bursts.empty() || i - last >= gap) bursts.push_back({i, 0});
    last = i;
    bursts.back().length = i - bursts.back().start + 1;
  }
  if (!includeUnfinished && !bursts.empty() && static_cast<int>(samples.size()) - last < gap)
    bursts.pop_back();
  return bursts;
}
