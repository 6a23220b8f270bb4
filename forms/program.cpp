#include "forms/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <system_error>

#include "forms/observer.h"
#include "forms/qt_support.h"
#include "platform/file_io.h"

namespace forms {

namespace {
constexpr std::size_t kLargestIcon = 4 << 20;
std::string appTitle;
std::filesystem::path programDirectory;

// The folder is held open and reached through its descriptor: renamed or
// deleted while the game runs, it is still the folder the game started in,
// and no other folder that takes its name is ever read or written.
std::filesystem::path HeldOpen(const std::filesystem::path& directory) {
  static int held = -1;
  const int opened = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (held >= 0) ::close(held);
  held = opened;
  if (held < 0) return directory;
  std::filesystem::path throughDescriptor = "/proc/self/fd/" + std::to_string(held);
  if (::access(throughDescriptor.c_str(), F_OK) != 0) return directory;
  return throughDescriptor;
}

}  // namespace

void SetAppTitle(std::string title) {
  appTitle = std::move(title);
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationName(ToQString(appTitle));
}

const std::string& AppTitle() { return appTitle; }

// Read as bytes: a folder named in another encoding than UTF-8 (an archive
// unpacked from another desktop) has no faithful name as text.
std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? PathFromUtf8(FromQString(QCoreApplication::applicationDirPath()))
               : program.parent_path();
}

std::filesystem::path ProgramDirectory() {
  if (programDirectory.empty()) programDirectory = HeldOpen(ExecutableDirectory());
  return programDirectory;
}

void SetProgramDirectory(const std::filesystem::path& directory) {
  programDirectory = HeldOpen(directory);
}

std::filesystem::path ProgramFile(std::string_view name) {
  return ProgramDirectory() / PathFromUtf8(name);
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Loaded from bytes read here, since Qt would take the file's name as text.
void SetApplicationIcon(const std::filesystem::path& file) {
  const platform::FileRead read = platform::ReadFileStart(file, kLargestIcon);
  QPixmap icon;
  if (read.failure != platform::FileFailure::None || read.cutShort ||
      !icon.loadFromData(reinterpret_cast<const uchar*>(read.bytes.data()),
                         static_cast<uint>(read.bytes.size()))) {
    return;
  }
  QApplication::setWindowIcon(QIcon(icon));
}

void EndProgram() {
  CurrentObserver().programEnded();
  QCoreApplication::exit(0);
}

}  // namespace forms
