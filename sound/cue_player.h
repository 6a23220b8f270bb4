#pragma once

#include <string>

namespace sound {

// Where the game's cue names go. The game never waits for, checks or stops a
// cue, so a player must return at once and may stay silent.
class CuePlayer {
 public:
  virtual ~CuePlayer() = default;
  virtual void play(const std::string& cue) = 0;
  // Lets the sound device go, as destroying the player would; the next cue
  // opens it again. A player that holds none has nothing to let go.
  virtual void releaseDevice() {}
};

}  // namespace sound
