#include "platform/platform_check.h"

#include <xcb/xcb.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Where Qt looks for platform plugins: QT_QPA_PLATFORM_PLUGIN_PATH, the
// "platforms" folder of every QT_PLUGIN_PATH entry, and Qt's own.
std::vector<std::filesystem::path> PlatformFolders() {
  std::vector<std::filesystem::path> folders;
  if (const std::string direct = Variable("QT_QPA_PLATFORM_PLUGIN_PATH"); !direct.empty()) {
    folders.emplace_back(direct);
  }
  const std::string pluginPath = Variable("QT_PLUGIN_PATH");
  std::string_view list = pluginPath;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(':'), list.size());
    if (end > 0) folders.push_back(std::filesystem::path(list.substr(0, end)) / "platforms");
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  folders.push_back(
      std::filesystem::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) /
      "platforms");
  return folders;
}

// Whether a plugin in one of the folders offers the platform. Qt's own
// plugins are named libq<platform>.so, which a look at the folder finds;
// only when that fails are the plugins' metadata read (without loading
// them, as Qt itself does), since the Wayland ones are named otherwise.
bool IsInstalled(const std::vector<std::filesystem::path>& folders, const std::string& platform) {
  std::error_code error;
  for (const std::filesystem::path& folder : folders) {
    if (std::filesystem::exists(folder / ("libq" + platform + ".so"), error)) return true;
  }
  for (const std::filesystem::path& folder : folders) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const QPluginLoader plugin(QString::fromStdString(entry.path().string()));
      const QJsonArray keys =
          plugin.metaData().value("MetaData").toObject().value("Keys").toArray();
      for (const auto& key : keys) {
        if (key.toString().toLower().toStdString() == platform) return true;
      }
    }
  }
  return false;
}

// A client finds the compositor at WAYLAND_DISPLAY (wayland-0 unless set),
// relative to XDG_RUNTIME_DIR unless absolute.
bool WaylandSocketExists() {
  std::filesystem::path socket = Variable("WAYLAND_DISPLAY");
  if (socket.empty()) socket = "wayland-0";
  if (socket.is_relative()) {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    socket = std::filesystem::path(runtime) / socket;
  }
  std::error_code error;
  return std::filesystem::is_socket(socket, error);
}

}  // namespace

PlatformCheck::~PlatformCheck() { letGo(); }

std::optional<rules::PlatformProblem> PlatformCheck::problem() {
  return rules::CheckPlatform(
      {.requested = Variable("QT_QPA_PLATFORM"),
       .xServerAnswers = [this] { return xServerAnswers(); },
       .waylandDisplay = Variable("WAYLAND_DISPLAY"),
       .sessionType = Variable("XDG_SESSION_TYPE"),
       .waylandSocket = WaylandSocketExists(),
       .isInstalled = [folders = PlatformFolders()](
                          const std::string& platform) { return IsInstalled(folders, platform); }});
}

void PlatformCheck::letGo() {
  if (xConnection_ != nullptr) xcb_disconnect(xConnection_);
  xConnection_ = nullptr;
}

// Asked as Qt's X platform asks it, so that what it refuses (no server
// there, an authorisation refused) is told before Qt would abort on it.
bool PlatformCheck::xServerAnswers() {
  letGo();
  xConnection_ = xcb_connect(nullptr, nullptr);
  return xcb_connection_has_error(xConnection_) == 0;
}

}  // namespace platform
