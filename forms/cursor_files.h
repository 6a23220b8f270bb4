#pragma once

#include <filesystem>
#include <map>
#include <optional>

#include "forms/cursor_image.h"
#include "platform/file_io.h"

namespace forms {

// The pictures of the cursor files a box has been given, each read once: the
// pointer is set again on every move. A file that cannot be read is tried
// again only once it has changed.
class CursorFiles {
 public:
  // The file's picture, which stays where it is for as long as this lives;
  // nullptr when the file cannot be read or decoded.
  const CursorImage* picture(const std::filesystem::path& file);

 private:
  std::map<std::filesystem::path, CursorImage> loaded_;
  std::map<std::filesystem::path, std::optional<platform::FileStamp>> failed_;
};

}  // namespace forms
