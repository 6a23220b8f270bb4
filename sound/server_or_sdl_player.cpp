/*
 * Offers a cue to the server's player if there is one, and hands it to SDL when that player is
 * absent or returns false.
 */
#include "sound/server_or_sdl_player.h"

#include <cstdlib>
#include <utility>

#include "sound/pulse_cues_loader.h"
#include "sound/sdl_cues_loader.h"

namespace sound {
namespace {

bool SdlDriverAsked() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // Set but empty counts as not set.
  return driver != nullptr && *driver != '\0';
}

}  // namespace

ServerOrSdlPlayer::ServerOrSdlPlayer(std::filesystem::path programDirectory)
    : programDirectory_(std::move(programDirectory)) {}

void ServerOrSdlPlayer::play(const std::string& cue) {
  // The flag, not the pointer, marks the attempt: after a failed one server_ stays null, and later
  // cues go straight to SDL without trying the module again.
  if (!serverAsked_) {
    serverAsked_ = true;
    if (!SdlDriverAsked()) server_ = MakePulseCuePlayer(programDirectory_);
  }
  if (server_ != nullptr && server_->play(cue)) {
    // SDL played the cue before, with no server; its device goes now.
    if (sdl_ != nullptr) sdl_->releaseDevice();
  } else {
    playThroughSdl(cue);
  }
}

void ServerOrSdlPlayer::playThroughSdl(const std::string& cue) {
  // Reached only once a cue has failed on the server side, so SDL is not loaded while the server
  // plays.
  if (!sdlAsked_) {
    sdlAsked_ = true;
    sdl_ = MakeSdlCuePlayer(programDirectory_);
  }
  if (sdl_ != nullptr) sdl_->play(cue);
}

void ServerOrSdlPlayer::releaseDevice() {
  if (server_ != nullptr) server_->releaseStream();
  if (sdl_ != nullptr) sdl_->releaseDevice();
}

}  // namespace sound
