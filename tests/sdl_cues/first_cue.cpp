// Asks for the game's SDL player twice, as the game would on its first cue,
// and plays a cue on each player it gets; says on standard error, after
// whatever the sound layer says there, whether it got one.
#include <cstdio>
#include <memory>

#include "forms/program.h"
#include "sound/sdl_cues_loader.h"

int main() {
  for (int ask = 0; ask < 2; ++ask) {
    const std::unique_ptr<sound::CuePlayer> player =
        sound::MakeSdlCuePlayer(forms::ExecutableDirectory());
    if (player) player->play("don");
    std::fputs(player ? "a player\n" : "no player\n", stderr);
  }
  return 0;
}
