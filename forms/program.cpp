#include "forms/program.h"

#include <QApplication>
#include <QIcon>

#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

namespace {
std::string appTitle;
std::filesystem::path programDirectory;
}  // namespace

void SetAppTitle(std::string title) {
  appTitle = std::move(title);
  QApplication::setApplicationDisplayName(QString());
  QApplication::setApplicationName(toQString(appTitle));
}

const std::string& AppTitle() { return appTitle; }

std::filesystem::path ProgramDirectory() {
  if (programDirectory.empty()) {
    programDirectory = PathFromUtf8(fromQString(QCoreApplication::applicationDirPath()));
  }
  return programDirectory;
}

void SetProgramDirectory(std::filesystem::path directory) {
  programDirectory = std::move(directory);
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

void SetApplicationIcon(const std::filesystem::path& file) {
  QApplication::setWindowIcon(QIcon(toQString(Utf8FromPath(file))));
}

void EndProgram() {
  observer().programEnded();
  QCoreApplication::exit(0);
}

}  // namespace forms
