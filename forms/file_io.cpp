#include "forms/file_io.h"

#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "forms/observer.h"
#include "forms/program.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

FileFailure failureOf(int error, FileFailure otherwise) {
  switch (error) {
    case ENOENT: return FileFailure::NotFound;
    case EACCES:
    case EPERM:
    case EROFS: return FileFailure::AccessDenied;
    case EISDIR: return FileFailure::IsDirectory;
    case ENOSPC:
    case EDQUOT: return FileFailure::DiskFull;
    default: return otherwise;
  }
}

bool isDirectory(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::is_directory(file, ignored);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& file) {
  FileRead result;
  if (isDirectory(file)) {
    result.failure = FileFailure::IsDirectory;
    return result;
  }
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
  if (!in) {
    result.failure = failureOf(errno, FileFailure::ReadError);
    return result;
  }
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) result.bytes.append(chunk, got);
  if (std::ferror(in.get())) result.failure = failureOf(errno, FileFailure::ReadError);
  if (result.failure == FileFailure::IsDirectory) result.failure = FileFailure::ReadError;
  return result;
}

FileFailure SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  if (isDirectory(file)) return FileFailure::IsDirectory;
  QSaveFile out(toQString(Utf8FromPath(file)));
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
  errno = 0;
  if (!out.commit()) return failureOf(errno, FileFailure::WriteError);
  observer().fileSaved(file, bytes);
  return FileFailure::None;
}

std::string FileFailureText(FileFailure failure) {
  switch (failure) {
    case FileFailure::None: return {};
    case FileFailure::NotFound: return "ファイルが見つかりません。";
    case FileFailure::AccessDenied: return "アクセスが拒否されました。";
    case FileFailure::IsDirectory: return "ファイルではなくフォルダーです。";
    case FileFailure::DiskFull: return "ディスクの空き容量が足りません。";
    case FileFailure::ReadError: return "ファイルを読み込めませんでした。";
    case FileFailure::WriteError: return "ファイルに書き込めませんでした。";
  }
  return {};
}

}  // namespace forms
