#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rules {

// What decides which of Qt's platforms the program would start on.
struct PlatformSetting {
  std::string requested{};  // QT_QPA_PLATFORM: names tried in order, "name:options" each
  // Whether the X server that DISPLAY names takes a connection; asked only
  // when X would be tried, since asking may start one (a Wayland desktop
  // starts its X server on the first client).
  std::function<bool()> xServerAnswers{};
  std::string waylandDisplay{};  // WAYLAND_DISPLAY
  std::string sessionType{};     // XDG_SESSION_TYPE
  bool waylandSocket = false;    // whether the compositor's socket is there
  // Whether an installed plugin offers the platform of that (lower-case)
  // name; asked only of the names that would be tried.
  std::function<bool(const std::string&)> isInstalled{};
};

struct PlatformProblem {
  enum class Kind { NoDisplay, MissingPlugin };
  Kind kind = Kind::NoDisplay;
  std::string platform;  // the first platform asked for whose plugin is missing
};

// Why no platform Qt would try can show a window, as far as can be told
// before Qt starts: a plugin that is not installed, or an X or Wayland
// platform without its display. nullopt when one looks able to; Qt may still
// fail then, and tells why itself.
std::optional<PlatformProblem> CheckPlatform(const PlatformSetting& setting);

// The line that tells the player what is wrong and what helps.
std::string PlatformProblemText(const PlatformProblem& problem);

}  // namespace rules
