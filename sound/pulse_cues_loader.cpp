/*
 * Looks the player factory up by name in a module file once, then calls it for each player wanted,
 * passing the game's own file reader.
 */
#include "sound/pulse_cues_loader.h"

#include <cstdio>

#include "forms/program.h"
#include "sound/module_symbol.h"
#include "sound/read_cue_file.h"

namespace sound {

CreatePulseCuePlayerFunction OpenPulseCues(const std::filesystem::path& moduleFile,
                                           std::string& failure) {
  // The cast checks nothing, so the exported function must keep the signature declared in
  // pulse_cues_module.h.
  return reinterpret_cast<CreatePulseCuePlayerFunction>(
      OpenModuleSymbol(moduleFile, kCreatePulseCuePlayerName, failure));
}

std::unique_ptr<ServerCuePlayer> MakePulseCuePlayer(const std::filesystem::path& programDirectory) {
  // The initialiser runs once, so a failed lookup stays nullptr: no retry, no second message.
  static const CreatePulseCuePlayerFunction create = [] {
    std::string failure;
    const CreatePulseCuePlayerFunction opened =
        OpenPulseCues(forms::ExecutableDirectory() / kPulseCuesModuleName, failure);
    if (opened == nullptr) {
      std::fprintf(stderr, "tessavond: no sound server player, SDL alone plays: %s\n",
                   failure.c_str());
    }
    return opened;
  }();
  if (create == nullptr) return nullptr;
  return std::unique_ptr<ServerCuePlayer>(create(programDirectory, ReadCueFile));
}

}  // namespace sound
