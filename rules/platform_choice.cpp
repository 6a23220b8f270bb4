/*
 * Decides before Qt starts whether a platform it would try can show a window. CheckPlatform takes
 * the names from the request, or from the session when nothing is requested, and walks them in
 * order until one has both its plugin and its display. If none does, it returns a problem that
 * PlatformProblemText turns into the player's message. The outside world is reached only through
 * the values and callbacks in PlatformSetting.
 */
#include "rules/platform_choice.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <vector>

namespace rules {

namespace {

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters: tolower is undefined for negative char values other than
  // EOF.
  std::ranges::transform(lower, lower.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The names in "a:options;b", without their options.
std::vector<std::string> PlatformNames(std::string_view list) {
  std::vector<std::string> names;
  while (!list.empty()) {
    // Without a further semicolon find gives npos, which min turns into the rest of the list.
    const std::size_t end = std::min(list.find(';'), list.size());
    const std::string_view entry = list.substr(0, end);
    // "XCB:opt" gives "xcb"; an entry with nothing before its colon, or an empty one, is dropped.
    if (const std::string name = LowerCase(entry.substr(0, entry.find(':'))); !name.empty()) {
      names.push_back(name);
    }
    // Steps past the semicolon too; the clamp keeps the last entry from removing more than is
    // left.
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return names;
}

// Qt's own choice on Linux without QT_QPA_PLATFORM: Wayland first in a
// Wayland session, then X.
std::vector<std::string> DefaultPlatforms(const PlatformSetting& setting) {
  std::vector<std::string> names;
  if (!setting.waylandDisplay.empty() || setting.sessionType == "wayland") {
    names.emplace_back("wayland");
  }
  names.emplace_back("xcb");
  return names;
}

bool HasDisplay(const std::string& platform, const PlatformSetting& setting) {
  // An unset callback counts as no X server.
  if (platform == "xcb") return setting.xServerAnswers && setting.xServerAnswers();
  if (platform.starts_with("wayland")) return setting.waylandSocket;
  return true;  // offscreen, vnc, the frame buffer: no display to reach
}

// The Debian package that holds a platform's plugin; empty for a name Qt
// does not know. Debian ships the Wayland platforms apart from the others.
std::string PackageOf(const std::string& platform) {
  static const std::set<std::string> kQtGuiPlatforms = {
      "xcb", "offscreen", "minimal", "minimalegl", "eglfs", "linuxfb", "vnc", "vkkhrdisplay"};
  if (platform.starts_with("wayland")) return "qt6-wayland";
  return kQtGuiPlatforms.contains(platform) ? "libqt6gui6" : "";
}

}  // namespace

std::optional<PlatformProblem> CheckPlatform(const PlatformSetting& setting) {
  const std::vector<std::string> names =
      setting.requested.empty() ? DefaultPlatforms(setting) : PlatformNames(setting.requested);
  std::optional<PlatformProblem> missing;
  for (const std::string& name : names) {
    // The plugin is asked about first, so no X server is contacted for a platform that could not
    // load anyway.
    if (!setting.isInstalled(name)) {
      if (!missing) missing = PlatformProblem{PlatformProblem::Kind::MissingPlugin, name};
    } else if (HasDisplay(name, setting)) {
      return std::nullopt;
    }
  }
  // A missing plugin outranks a missing display: with "wayland" not installed and X not answering,
  // the result names "wayland".
  return missing ? missing : PlatformProblem{PlatformProblem::Kind::NoDisplay, {}};
}

std::string PlatformProblemText(const PlatformProblem& problem) {
  constexpr std::string_view kOtherPlatform =
      "choose another platform in QT_QPA_PLATFORM (xcb for an X display).\n";
  if (problem.kind == PlatformProblem::Kind::MissingPlugin) {
    const std::string package = PackageOf(problem.platform);
    if (package.empty()) {
      return "tessavond: Qt has no platform \"" + problem.platform +
             "\": " + std::string(kOtherPlatform);
    }
    return "tessavond: Qt's platform plugin \"" + problem.platform +
           "\" is not installed. Install the Debian package " + package + ", or " +
           std::string(kOtherPlatform);
  }
  return "tessavond: no display could be opened. Start the game from a desktop session, or run it "
         "under a virtual X server with xvfb-run -a (Debian package xvfb).\n";
}

}  // namespace rules
