/*
 * Adapts the file layer's reader to the plain function pointer type the players take.
 */
#include "sound/read_cue_file.h"

#include <utility>

#include "platform/file_io.h"

namespace sound {

std::optional<std::string> ReadCueFile(const std::filesystem::path& file, std::size_t most) {
  platform::FileRead read = platform::ReadFileStart(file, most);
  // A file cut short is refused whole.
  if (read.failure != platform::FileFailure::None || read.cutShort) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace sound
