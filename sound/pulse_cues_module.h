#pragma once

#include <filesystem>
#include <string>

#include "sound/read_cue_file.h"

// The seam between the game and its sound server player, a module of its
// own for the same reason as the SDL player (see sdl_cues_module.h): the
// server's client library is loaded on the first cue, not at start-up. The
// module exports one symbol: the factory declared at the end.

namespace sound {

// A player that hands each cue to the sound server whole.
class ServerCuePlayer {
 public:
  virtual ~ServerCuePlayer() = default;
  // Hands the cue to the server, where it cuts off the one still sounding,
  // and returns at once; false when no server answers, and then nothing
  // sounds: the next cue asks again.
  virtual bool play(const std::string& cue) = 0;
  // Connects and opens the stream, corked, ahead of the first cue, which
  // then finds them ready; nothing sounds. Without a server it stays
  // silent, and the first cue asks again.
  virtual void prepare() = 0;
  // Corks the stream: the server reads nothing of it and its sink may
  // sleep, and the connection, idle until the next cue, stays; that cue
  // uncorks it. Destroying the player closes the connection.
  virtual void restStream() = 0;
};

inline constexpr char kPulseCuesModuleName[] = "libtessavond_pulse_cues.so";
inline constexpr char kCreatePulseCuePlayerName[] = "TessavondCreatePulseCuePlayer";

}  // namespace sound

// A new player, owned by the caller, for cues whose wav files lie in
// programDirectory. It connects when asked to prepare, or else on its first
// cue.
extern "C" __attribute__((visibility("default"))) sound::ServerCuePlayer*
TessavondCreatePulseCuePlayer(const std::filesystem::path& programDirectory,
                              sound::ReadCueFileFunction readCueFile);
