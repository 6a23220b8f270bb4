#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class FileFailure {
  None,
  NotFound,
  AccessDenied,
  IsDirectory,
  NotAFolder,
  IsPipe,
  IsSocket,
  IsDevice,
  LinkLoop,
  DiskFull,
  ReadError,
  WriteError
};

struct FileRead {
  std::string bytes;  // at most the bytes asked for, or those read before a read error
  FileFailure failure = FileFailure::None;
  bool cutShort = false;  // the file holds more than was asked for
};

// The first `most` bytes of a regular file, found by following links. The
// file is opened without waiting, so a pipe or a device can neither hold the
// caller nor feed it for ever: anything but a regular file is a failure.
FileRead ReadFileStart(const std::filesystem::path& file, std::size_t most);

// Tells a file apart from the one that was there before: a save renames a
// new file over the old, and a write in place changes the modification time.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified = 0;  // nanoseconds
  bool operator==(const FileStamp&) const = default;
};
// Nothing when there is no file to stamp.
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// Replaces the regular file (or the regular file a link leads to) with
// `bytes` in one step: a crash, a kill or a full disk during the write leaves
// the old file or the new one, never a part. Where the folder forbids a new
// file beside it but the file itself may be written, the file is written in
// place. Where no file is, one is made. Anything else is left as it is. The
// file keeps its permission bits.
FileFailure SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// An advisory lock (flock) on a folder, held while the object lives, so
// that copies of the program sharing the folder take turns replacing its
// files. It is taken at once or not at all, unless `wait` gives the other
// copy some time: a copy stopped in the middle of its save (a suspended
// process, a slow disk) may hold it for any time, and a caller never
// replaces a file without it. Where the file system knows no such locks,
// there is nothing to take turns with and the lock counts as held.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder,
                      std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool held() const { return held_; }
  // Why the folder could not be opened to be locked; None when it was.
  FileFailure failure() const { return failure_; }

 private:
  int descriptor_ = -1;
  bool held_ = false;
  FileFailure failure_ = FileFailure::None;
};

// The platform's message for a failure, in Japanese.
std::string FileFailureText(FileFailure failure);

}  // namespace platform
