#include "forms/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <chrono>
#include <thread>

#include "forms/observer.h"

namespace forms {

namespace {

FileFailure failureOf(int error, FileFailure otherwise) {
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

FileFailure failureOfKind(mode_t mode) {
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
FileFailure readInto(int descriptor, std::string& bytes, std::size_t most) {
  char chunk[1 << 16];
  while (bytes.size() < most) {
    const std::size_t wanted = std::min(sizeof chunk, most - bytes.size());
    const ssize_t got = ::read(descriptor, chunk, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failureOf(errno, FileFailure::ReadError);
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return FileFailure::None;
}

// QSaveFile takes a name as text, and a folder named in bytes that are not
// UTF-8 has none: the folder is reached through its open descriptor instead.
QString nameThroughFolder(int folder, const std::filesystem::path& file) {
  const std::string throughFolder = "/proc/self/fd/" + std::to_string(folder);
  if (::access(throughFolder.c_str(), X_OK) != 0) return QFile::decodeName(file.c_str());
  return QFile::decodeName((throughFolder + "/" + file.filename().native()).c_str());
}

// A shared install: the player may write the file but not add one beside
// it, so the safe replacement has nowhere to put its new file.
bool onlyTheFileIsWritable(int folder, const std::string& name) {
  return ::faccessat(folder, ".", W_OK, 0) != 0 && errno == EACCES &&
         ::faccessat(folder, name.c_str(), W_OK, 0) == 0;
}

mode_t modeOfANewFile() {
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
    result.failure = failureOf(errno, FileFailure::ReadError);
    return result;
  }
  if ((result.failure = failureOfKind(status.st_mode)) != FileFailure::None) return result;
  const Descriptor in(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (in.get() < 0) {
    result.failure = failureOf(errno, FileFailure::ReadError);
    return result;
  }
  // Looked at again: the name may have been given to something else since.
  if (::fstat(in.get(), &status) != 0) {
    result.failure = FileFailure::ReadError;
    return result;
  }
  if ((result.failure = failureOfKind(status.st_mode)) != FileFailure::None) return result;
  result.bytes.reserve(std::min(most, static_cast<std::size_t>(status.st_size)) + 1);
  result.failure = readInto(in.get(), result.bytes, most + 1);
  if (result.bytes.size() > most) {
    result.bytes.resize(most);
    result.cutShort = true;
  }
  return result;
}

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  constexpr std::int64_t nano = 1'000'000'000;
  return FileStamp{.device = status.st_dev,
                   .inode = status.st_ino,
                   .size = static_cast<std::uint64_t>(status.st_size),
                   .modified = status.st_mtim.tv_sec * nano + status.st_mtim.tv_nsec};
}

FileFailure SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const Descriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderDescriptor.get() < 0) return failureOf(errno, FileFailure::WriteError);
  const std::string name = file.filename().native();

  // Only a regular file is replaced: a link that leads to a pipe or a
  // device, even a link that leads nowhere, is left as it is.
  struct stat target {};
  mode_t mode = modeOfANewFile();
  if (::fstatat(folderDescriptor.get(), name.c_str(), &target, 0) == 0) {
    if (const FileFailure kind = failureOfKind(target.st_mode); kind != FileFailure::None) {
      return kind;
    }
    mode = target.st_mode & 07777;
  } else if (errno != ENOENT) {
    return failureOf(errno, FileFailure::WriteError);
  } else if (::fstatat(folderDescriptor.get(), name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
    return FileFailure::NotFound;
  }

  QSaveFile out(nameThroughFolder(folderDescriptor.get(), file));
  out.setDirectWriteFallback(onlyTheFileIsWritable(folderDescriptor.get(), name));
  errno = 0;
  if (!out.open(QIODevice::WriteOnly)) return failureOf(errno, FileFailure::WriteError);
  const auto size = static_cast<qint64>(bytes.size());
  // Flushed here and not left to commit(): commit() renames the file over
  // the old one even when its own flush fails, which on a full disk leaves
  // an empty file and reports success.
  errno = 0;
  if (out.write(bytes.data(), size) != size || !out.flush()) {
    const int error = errno;
    out.cancelWriting();
    return failureOf(error, FileFailure::WriteError);
  }
  // The new file starts private (0600) and takes the old file's mode, or a
  // plainly made file's. A file written in place keeps its own.
  struct stat written {};
  if (::fstat(out.handle(), &written) == 0 && (written.st_mode & 07777) != mode) {
    ::fchmod(out.handle(), mode);
  }
  errno = 0;
  if (!out.commit()) return failureOf(errno, FileFailure::WriteError);
  observer().fileSaved(file, bytes);
  return FileFailure::None;
}

FolderLock::FolderLock(const std::filesystem::path& folder, Kind kind)
    : descriptor_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (descriptor_ < 0) return;
  const int operation = (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  // Another copy holds the lock for the few milliseconds of a save; only a
  // stranger locking the folder would keep it longer.
  using namespace std::chrono_literals;
  const auto giveUp = std::chrono::steady_clock::now() + 3s;
  while (::flock(descriptor_, operation) != 0 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(5ms);
  }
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

}  // namespace forms
