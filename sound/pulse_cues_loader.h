#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sound/pulse_cues_module.h"

namespace sound {

using CreatePulseCuePlayerFunction = decltype(&TessavondCreatePulseCuePlayer);

// The factory of the sound server module in that file; nullptr when the
// module, the client library it is linked to or the factory is missing, and
// then `failure` says which.
CreatePulseCuePlayerFunction OpenPulseCues(const std::filesystem::path& moduleFile,
                                           std::string& failure);

// A player from the module beside the program file, which is opened on the
// first call and kept for the rest of the program. nullptr when it cannot
// be used: then the game plays through SDL alone, and the first call said
// why in one line on standard error.
std::unique_ptr<ServerCuePlayer> MakePulseCuePlayer(const std::filesystem::path& programDirectory);

}  // namespace sound
