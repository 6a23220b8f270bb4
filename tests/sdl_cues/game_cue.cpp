// Plays two cues through the game's own player, which asks the sound server
// module first and SDL's where no server answers, and says on standard
// error, after whatever the sound layer says there, that each cue has been
// played.
#include <cstdio>
#include <memory>

#include "forms/program.h"
#include "forms/timer.h"
#include "sound/cue_thread.h"
#include "sound/server_or_sdl_player.h"

int main() {
  forms::Timer::useManualClock(true);  // no event loop runs here
  sound::CueThread player(std::make_unique<sound::ServerOrSdlPlayer>(forms::ExecutableDirectory()));
  for (int cue = 0; cue < 2; ++cue) {
    player.play("don");
    player.waitUntilIdle();
    std::fputs("played\n", stderr);
  }
  return 0;
}
