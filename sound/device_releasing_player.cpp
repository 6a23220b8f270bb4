#include "sound/device_releasing_player.h"

#include <utility>

namespace sound {

DeviceReleasingPlayer::DeviceReleasingPlayer(std::filesystem::path programDirectory)
    : player_(std::move(programDirectory)),
      silence_(kSilenceBeforeRelease, [this] { player_.releaseDevice(); }) {}

void DeviceReleasingPlayer::play(const std::string& cue) {
  player_.play(cue);
  silence_.start();
}

}  // namespace sound
