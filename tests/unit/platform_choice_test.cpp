/*
 * Checks how the start-up test of Qt's platform tells a plugin that is not installed from a
 * display that cannot be reached, and how each is worded. CheckPlatform gets its facts through a
 * PlatformSetting, partly as callbacks, so the cases need neither a display nor any plugin. An
 * empty result means that the program can start; otherwise the problem's kind and platform go into
 * PlatformProblemText.
 */
#include "rules/platform_choice.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace {

using rules::PlatformProblem;
using Kind = rules::PlatformProblem::Kind;

std::function<bool(const std::string&)> Offering(const std::set<std::string>& platforms) {
  // The set is captured by value because the returned function outlives the temporary it is often
  // built from. The match is exact, so a caller must bring names to lower case first.
  return [platforms](const std::string& name) { return platforms.contains(name); };
}

const auto kAnswering = [] { return true; };

// Debian's Qt without qt6-wayland.
const auto kDebianQt = Offering({"xcb", "offscreen", "minimal", "vnc", "eglfs", "linuxfb"});

TEST(PlatformChoice, TellsAMissingPluginFromAMissingDisplay) {
  struct Case {
    std::string name;
    rules::PlatformSetting setting;
    std::optional<Kind> problem;
    // Rows that expect NoDisplay leave this empty, and the comparison below then demands that the
    // problem names no platform either.
    std::string platform = {};
  };
  // Fields not named in a row keep their defaults, which is how a row says that there is no X
  // server or Wayland socket. Requests are lists tried in order: "wayland;xcb" without the Wayland
  // plugin passes when X answers, but when it does not, the missing plugin is reported and not the
  // display.
  const Case cases[] = {
      {"X with its display",
       {.xServerAnswers = kAnswering, .isInstalled = kDebianQt},
       std::nullopt},
      {"no display at all", {.isInstalled = kDebianQt}, Kind::NoDisplay},
      {"an X server that does not answer",
       {.xServerAnswers = [] { return false; }, .isInstalled = kDebianQt},
       Kind::NoDisplay},
      {"offscreen needs none", {.requested = "offscreen", .isInstalled = kDebianQt}, std::nullopt},
      {"options after the name",
       {.requested = "offscreen:fontengine=freetype", .isInstalled = kDebianQt},
       std::nullopt},
      {"wayland asked for, not installed",
       {.requested = "wayland", .xServerAnswers = kAnswering, .isInstalled = kDebianQt},
       Kind::MissingPlugin,
       "wayland"},
      {"names are not case-sensitive",
       {.requested = "Wayland", .isInstalled = kDebianQt},
       Kind::MissingPlugin,
       "wayland"},
      {"a missing first choice falls back to X",
       {.requested = "wayland;xcb", .xServerAnswers = kAnswering, .isInstalled = kDebianQt},
       std::nullopt},
      {"a missing plugin is told before a missing display",
       {.requested = "wayland;xcb", .isInstalled = kDebianQt},
       Kind::MissingPlugin,
       "wayland"},
      {"wayland installed, its compositor not there",
       {.requested = "wayland", .isInstalled = Offering({"wayland", "xcb"})},
       Kind::NoDisplay},
      {"wayland installed and running",
       {.requested = "wayland", .waylandSocket = true, .isInstalled = Offering({"wayland", "xcb"})},
       std::nullopt},
      {"a Wayland session without the plugin still has X",
       {.xServerAnswers = kAnswering, .sessionType = "wayland", .isInstalled = kDebianQt},
       std::nullopt},
      {"a Wayland session without the plugin and without X",
       {.waylandDisplay = "wayland-0", .isInstalled = kDebianQt},
       Kind::MissingPlugin,
       "wayland"},
      {"a name Qt does not know",
       {.requested = "xcbb", .xServerAnswers = kAnswering, .isInstalled = kDebianQt},
       Kind::MissingPlugin,
       "xcbb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PlatformProblem> problem = rules::CheckPlatform(c.setting);
    // Both sides must agree on whether there is a problem before either is dereferenced. A
    // mismatch ends the whole test, so later rows are not run.
    ASSERT_EQ(problem.has_value(), c.problem.has_value());
    if (!problem) continue;
    EXPECT_EQ(problem->kind, *c.problem);
    EXPECT_EQ(problem->platform, c.platform);
  }
}

// Asking may start an X server on a Wayland desktop.
TEST(PlatformChoice, TheXServerIsAskedOnlyWhenXWouldBeTried) {
  bool asked = false;
  // The assignment both records the call and answers yes. CheckPlatform could therefore succeed
  // even after asking, and only the flag shows whether it did.
  const rules::PlatformSetting wayland = {.xServerAnswers = [&] { return asked = true; },
                                          .waylandDisplay = "wayland-0",
                                          .waylandSocket = true,
                                          .isInstalled = Offering({"wayland", "xcb"})};
  EXPECT_FALSE(rules::CheckPlatform(wayland).has_value());
  EXPECT_FALSE(asked);
}

TEST(PlatformChoice, EachProblemIsToldAsWhatItIs) {
  // Only key phrases are searched for, so the wording around them may change.
  EXPECT_NE(rules::PlatformProblemText({Kind::NoDisplay, {}}).find("no display could be opened"),
            std::string::npos);
  const std::string wayland = rules::PlatformProblemText({Kind::MissingPlugin, "wayland"});
  EXPECT_NE(wayland.find("\"wayland\" is not installed"), std::string::npos) << wayland;
  EXPECT_NE(wayland.find("qt6-wayland"), std::string::npos) << wayland;
  // Talk of a display would send the user after the wrong cause when a plugin is what is missing.
  EXPECT_EQ(wayland.find("display could"), std::string::npos) << wayland;
  const std::string unknown = rules::PlatformProblemText({Kind::MissingPlugin, "xcbb"});
  EXPECT_NE(unknown.find("no platform \"xcbb\""), std::string::npos) << unknown;
  // A name that Qt does not know has no package to install, so the text must not suggest one.
  EXPECT_EQ(unknown.find("package"), std::string::npos) << unknown;
}

}  // namespace
