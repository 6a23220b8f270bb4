#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace forms {

enum class FileFailure {
  None,
  NotFound,
  AccessDenied,
  IsDirectory,
  DiskFull,
  ReadError,
  WriteError
};

struct FileRead {
  std::string bytes;  // all of them, or those read before a read error
  FileFailure failure = FileFailure::None;
};

FileRead ReadWholeFile(const std::filesystem::path& file);

// Replaces the file with `bytes` in one step: a crash, a kill or a full disk
// during the write leaves the old file or the new one, never a part.
FileFailure SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The platform's message for a failure, in Japanese.
std::string FileFailureText(FileFailure failure);

}  // namespace forms
