#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sound/sdl_cues_module.h"

namespace sound {

using CreateSdlCuePlayerFunction = decltype(&TessavondCreateSdlCuePlayer);

// The factory of the SDL player module in that file; nullptr when the
// module, the SDL it is linked to or the factory is missing, and then
// `failure` says which.
CreateSdlCuePlayerFunction OpenSdlCues(const std::filesystem::path& moduleFile,
                                       std::string& failure);

// A player from the module beside the program file, which is opened on the
// first call and kept for the rest of the program. nullptr when it or its
// SDL cannot be used: then the game stays silent, and the first call said
// why in one line on standard error.
std::unique_ptr<CuePlayer> MakeSdlCuePlayer(const std::filesystem::path& programDirectory);

}  // namespace sound
