/*
 * Builds the concrete player inside the module, so callers need only the ServerCuePlayer
 * interface.
 */
#include "sound/pulse_cues_module.h"

#include "sound/pulse_cue_player.h"

sound::ServerCuePlayer* TessavondCreatePulseCuePlayer(const std::filesystem::path& programDirectory,
                                                      sound::ReadCueFileFunction readCueFile) {
  return new sound::PulseCuePlayer(programDirectory, readCueFile);
}
