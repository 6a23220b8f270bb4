#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <chrono>
#include <thread>

namespace platform {

namespace {

FileFailure FailureOf(int error, FileFailure otherwise) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return FileFailure::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return FileFailure::AccessDenied;
    case EISDIR: return FileFailure::IsDirectory;
    case ELOOP: return FileFailure::LinkLoop;
    case ENOSPC:
    case EDQUOT: return FileFailure::DiskFull;
    default: return otherwise;
  }
}

FileFailure FailureOfKind(mode_t mode) {
  if (S_ISREG(mode)) return FileFailure::None;
  if (S_ISDIR(mode)) return FileFailure::IsDirectory;
  if (S_ISFIFO(mode)) return FileFailure::IsPipe;
  if (S_ISSOCK(mode)) return FileFailure::IsSocket;
  return FileFailure::IsDevice;
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Appends up to `most` bytes; the failure of the read, if any.
FileFailure ReadInto(int descriptor, std::string& bytes, std::size_t most) {
  char chunk[1 << 16];
  while (bytes.size() < most) {
    const std::size_t wanted = std::min(sizeof chunk, most - bytes.size());
    const ssize_t got = ::read(descriptor, chunk, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailureOf(errno, FileFailure::ReadError);
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return FileFailure::None;
}

// QSaveFile takes a name as text, and a folder named in bytes that are not
// UTF-8 has none: the folder is reached through its open descriptor instead.
QString NameThroughFolder(int folder, const std::filesystem::path& file) {
  const std::string throughFolder = "/proc/self/fd/" + std::to_string(folder);
  if (::access(throughFolder.c_str(), X_OK) != 0) return QFile::decodeName(file.c_str());
  return QFile::decodeName((throughFolder + "/" + file.filename().native()).c_str());
}

// A shared install: the player may write the file but not add one beside
// it, so the safe replacement has nowhere to put its new file.
bool OnlyTheFileIsWritable(int folder, const std::string& name) {
  return ::faccessat(folder, ".", W_OK, 0) != 0 && errno == EACCES &&
         ::faccessat(folder, name.c_str(), W_OK, 0) == 0;
}

mode_t ModeOfANewFile() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileRead ReadFileStart(const std::filesystem::path& file, std::size_t most) {
  FileRead result;
  struct stat status {};
  // Looked at before opening: opening a device may already do something.
  if (::stat(file.c_str(), &status) != 0) {
    result.failure = FailureOf(errno, FileFailure::ReadError);
    return result;
  }
  if ((result.failure = FailureOfKind(status.st_mode)) != FileFailure::None) return result;
  const Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.get() < 0) {
    result.failure = FailureOf(errno, FileFailure::ReadError);
    return result;
  }
  // Looked at again: the name may have been given to something else since.
  if (::fstat(in.get(), &status) != 0) {
    result.failure = FileFailure::ReadError;
    return result;
  }
  if ((result.failure = FailureOfKind(status.st_mode)) != FileFailure::None) return result;
  result.bytes.reserve(std::min(most, static_cast<std::size_t>(status.st_size)) + 1);
  result.failure = ReadInto(in.get(), result.bytes, most + 1);
  if (result.bytes.size() > most) {
    result.bytes.resize(most);
    result.cutShort = true;
  }
  return result;
}

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  constexpr std::int64_t kNano = 1'000'000'000;
  return FileStamp{.device = status.st_dev,
                   .inode = status.st_ino,
                   .size = static_cast<std::uint64_t>(status.st_size),
                   .modified = status.st_mtim.tv_sec * kNano + status.st_mtim.tv_nsec};
}

FileFailure SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const Descriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderDescriptor.get() < 0) return FailureOf(errno, FileFailure::WriteError);
  const std::string name = file.filename().native();
  // A folder deleted while it was held open takes no new file; Qt would
  // give another cause for that.
  struct stat folderStatus {};
  if (::fstat(folderDescriptor.get(), &folderStatus) == 0 && folderStatus.st_nlink == 0) {
    return FileFailure::NotFound;
  }

  // Only a regular file is replaced: a link that leads to a pipe or a
  // device, even a link that leads nowhere, is left as it is.
  struct stat target {};
  mode_t mode = ModeOfANewFile();
  if (::fstatat(folderDescriptor.get(), name.c_str(), &target, 0) == 0) {
    if (const FileFailure kind = FailureOfKind(target.st_mode); kind != FileFailure::None) {
      return kind;
    }
    mode = target.st_mode & 07777;
  } else if (errno != ENOENT) {
    return FailureOf(errno, FileFailure::WriteError);
  } else if (::fstatat(folderDescriptor.get(), name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
    return FileFailure::NotFound;
  }

  QSaveFile out(NameThroughFolder(folderDescriptor.get(), file));
  out.setDirectWriteFallback(OnlyTheFileIsWritable(folderDescriptor.get(), name));
  errno = 0;
  if (!out.open(QIODevice::WriteOnly)) return FailureOf(errno, FileFailure::WriteError);
  const auto size = static_cast<qint64>(bytes.size());
  // Flushed here and not left to commit(): commit() renames the file over
  // the old one even when its own flush fails, which on a full disk leaves
  // an empty file and reports success.
  errno = 0;
  if (out.write(bytes.data(), size) != size || !out.flush()) {
    const int error = errno;
    out.cancelWriting();
    return FailureOf(error, FileFailure::WriteError);
  }
  // The new file starts private (0600) and takes the old file's mode, or a
  // plainly made file's. A file written in place keeps its own.
  struct stat written {};
  if (::fstat(out.handle(), &written) == 0 && (written.st_mode & 07777) != mode) {
    ::fchmod(out.handle(), mode);
  }
  errno = 0;
  if (!out.commit()) return FailureOf(errno, FileFailure::WriteError);
  return FileFailure::None;
}

FolderLock::FolderLock(const std::filesystem::path& folder, std::chrono::milliseconds wait)
    : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (descriptor_ < 0) {
    failure_ = FailureOf(errno, FileFailure::WriteError);
    return;
  }
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) break;  // no locks here to take turns with
    if (std::chrono::steady_clock::now() >= giveUp) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  held_ = true;
}

FolderLock::~FolderLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::string FileFailureText(FileFailure failure) {
  switch (failure) {
    case FileFailure::None: return {};
    case FileFailure::NotFound: return "ファイルが見つかりません。";
    case FileFailure::AccessDenied: return "アクセスが拒否されました。";
    case FileFailure::IsDirectory: return "ファイルではなくフォルダーです。";
    case FileFailure::NotAFolder: return "フォルダーではなくファイルです。";
    case FileFailure::IsPipe: return "ファイルではなく名前付きパイプです。";
    case FileFailure::IsSocket: return "ファイルではなくソケットです。";
    case FileFailure::IsDevice: return "ファイルではなくデバイスです。";
    case FileFailure::LinkLoop: return "シンボリックリンクが循環しています。";
    case FileFailure::DiskFull: return "ディスクの空き容量が足りません。";
    case FileFailure::ReadError: return "ファイルを読み込めませんでした。";
    case FileFailure::WriteError: return "ファイルに書き込めませんでした。";
  }
  return {};
}

}  // namespace platform
