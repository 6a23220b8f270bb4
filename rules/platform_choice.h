#pragma once

#include <optional>
#include <set>
#include <string>

namespace rules {

// What decides which of Qt's platforms the program would start on.
struct PlatformSetting {
  std::string requested;            // QT_QPA_PLATFORM: names tried in order, "name:options" each
  std::string display;              // DISPLAY
  std::string waylandDisplay;       // WAYLAND_DISPLAY
  std::string sessionType;          // XDG_SESSION_TYPE
  bool waylandSocket = false;       // whether the compositor's socket is there
  std::set<std::string> installed;  // the platform names the installed plugins offer, lower case
};

struct PlatformProblem {
  enum class Kind { NoDisplay, MissingPlugin };
  Kind kind = Kind::NoDisplay;
  std::string platform;  // the first platform asked for whose plugin is missing
};

// Why no platform Qt would try can show a window, as far as can be told
// before Qt starts: a plugin that is not installed, or an X or Wayland
// platform without its display. nullopt when one looks able to; Qt may still
// fail then, e.g. on a DISPLAY that names a server that does not answer.
std::optional<PlatformProblem> CheckPlatform(const PlatformSetting& setting);

// The line that tells the player what is wrong and what helps.
std::string PlatformProblemText(const PlatformProblem& problem);

}  // namespace rules
