#include "forms/cursor_files.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace forms {

namespace {

// Far above the largest cursor (256 pixels a side in 32 bits, with its mask):
// whatever the file holds beyond is not read.
constexpr std::size_t kLargestCursorFile = 1 << 20;

// Read through the file layer: a stream would throw on a folder or a read
// error, and wait for ever on a pipe.
std::optional<CursorImage> LoadCursor(const std::filesystem::path& file) {
  const platform::FileRead read = platform::ReadFileStart(file, kLargestCursorFile);
  if (read.failure != platform::FileFailure::None) return std::nullopt;
  return DecodeCursorFile(
      std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size()));
}

}  // namespace

const CursorImage* CursorFiles::picture(const std::filesystem::path& file) {
  if (const auto cached = loaded_.find(file); cached != loaded_.end()) return &cached->second;
  const std::optional<platform::FileStamp> stamp = platform::StampOf(file);
  if (const auto failed = failed_.find(file); failed != failed_.end() && failed->second == stamp) {
    return nullptr;
  }
  std::optional<CursorImage> loaded = LoadCursor(file);
  if (!loaded) {
    failed_.insert_or_assign(file, stamp);
    return nullptr;
  }
  failed_.erase(file);
  return &loaded_.emplace(file, std::move(*loaded)).first->second;
}

}  // namespace forms
