#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace sound {

// The player modules link neither Qt nor the layers below the game's, so the
// game hands them its reader: the bytes of a cue's file, nothing when it is
// missing, is no regular file, cannot be read or holds more than `most`.
using ReadCueFileFunction = std::optional<std::string> (*)(const std::filesystem::path& file,
                                                           std::size_t most);

// The game's reader, on the file layer's, which waits for no pipe and reads
// no endless file.
std::optional<std::string> ReadCueFile(const std::filesystem::path& file, std::size_t most);

}  // namespace sound
