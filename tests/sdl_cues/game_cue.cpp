// Plays two cues through the game's own player, which asks the sound server
// module first and SDL's where no server answers, and says on standard
// error, after whatever the sound layer says there, that each call
// returned.
#include <cstdio>

#include "forms/program.h"
#include "forms/timer.h"
#include "sound/device_releasing_player.h"

int main() {
  forms::Timer::useManualClock(true);  // no event loop runs here
  sound::DeviceReleasingPlayer player(forms::ExecutableDirectory());
  for (int cue = 0; cue < 2; ++cue) {
    player.play("don");
    std::fputs("played\n", stderr);
  }
  return 0;
}
