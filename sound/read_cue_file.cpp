#include "sound/read_cue_file.h"

#include <utility>

#include "forms/file_io.h"

namespace sound {

std::optional<std::string> ReadCueFile(const std::filesystem::path& file, std::size_t most) {
  forms::FileRead read = forms::ReadFileStart(file, most);
  if (read.failure != forms::FileFailure::None || read.cutShort) return std::nullopt;
  return std::move(read.bytes);
}

}  // namespace sound
