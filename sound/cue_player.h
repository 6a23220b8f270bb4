#pragma once

#include <string>

namespace sound {

// Where the game's cue names go. The game never waits for, checks or stops a
// cue, so a player must return at once and may stay silent.
class CuePlayer {
 public:
  virtual ~CuePlayer() = default;
  virtual void play(const std::string& cue) = 0;
  // Gets the sound device ready ahead of the first cue, as far as that
  // costs nothing while no cue plays; nothing sounds.
  virtual void prepare() {}
  // Lets the sound device go, or rest where resting costs nothing; the next
  // cue takes it up again. A player that holds none has nothing to let go.
  virtual void releaseDevice() {}
};

}  // namespace sound
