#include "sound/sdl_cues_loader.h"

#include <cstdio>

#include "forms/program.h"
#include "sound/module_symbol.h"
#include "sound/read_cue_file.h"

namespace sound {
namespace {

void SayNoSound(const std::string& why) {
  std::fprintf(stderr, "tessavond: no sound: %s\n", why.c_str());
}

// Never closed: SDL's audio thread and its handlers may outlive any player.
// Opened from a fixed place, the program's own folder, and tried once, so a
// missing module or SDL is told once.
CreateSdlCuePlayerFunction SdlCuesFactory() {
  static const CreateSdlCuePlayerFunction create = [] {
    std::string failure;
    const CreateSdlCuePlayerFunction opened =
        OpenSdlCues(forms::ExecutableDirectory() / kSdlCuesModuleName, failure);
    if (opened == nullptr) SayNoSound(failure);
    return opened;
  }();
  return create;
}

}  // namespace

CreateSdlCuePlayerFunction OpenSdlCues(const std::filesystem::path& moduleFile,
                                       std::string& failure) {
  return reinterpret_cast<CreateSdlCuePlayerFunction>(
      OpenModuleSymbol(moduleFile, kCreateSdlCuePlayerName, failure));
}

std::unique_ptr<CuePlayer> MakeSdlCuePlayer(const std::filesystem::path& programDirectory) {
  // An SDL refused once is refused for the rest of the program, and told once.
  static bool refused = false;
  const CreateSdlCuePlayerFunction create = SdlCuesFactory();
  if (create == nullptr || refused) return nullptr;
  std::string failure;
  std::unique_ptr<CuePlayer> player(create(programDirectory, ReadCueFile, failure));
  if (player == nullptr) {
    SayNoSound(failure);
    refused = true;
  }
  return player;
}

}  // namespace sound
