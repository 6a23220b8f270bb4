/*
 * Passes cues to an SDL player made on the first one, and restarts the silence after each.
 */
#include "sound/device_releasing_player.h"

#include <utility>

#include "sound/sdl_cues_loader.h"

namespace sound {

DeviceReleasingPlayer::DeviceReleasingPlayer(std::filesystem::path programDirectory)
    : programDirectory_(std::move(programDirectory)),
      silence_(kSilenceBeforeRelease, [this] { player_->releaseDevice(); }) {}

void DeviceReleasingPlayer::play(const std::string& cue) {
  if (!playerAsked_) {
    // Set before the attempt, so a failed one isn't repeated on later cues.
    playerAsked_ = true;
    player_ = MakeSdlCuePlayer(programDirectory_);
  }
  if (player_ == nullptr) return;
  player_->play(cue);
  silence_.start();
}

}  // namespace sound
