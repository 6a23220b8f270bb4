#pragma once

// Xlib's macros (None, Bool) break GoogleTest's and Qt's headers: include
// them before this one.

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "picture.h"
#include "session_bus.h"
#include "tests/support/temporary_folder.h"
#include "x_connection.h"
#include "xvfb_server.h"

// The compositors the tests nest in their own Xvfb ("weston", "mutter"), and
// the scale of their output, from a run's name: "weston", "mutter_scale2".
struct CompositorRun {
  std::string compositor;
  int scale = 1;
};
CompositorRun ParseCompositorRun(const std::string& run);

// Nothing when the compositor, and what the game needs to be its client,
// are installed; otherwise the reason to skip.
std::optional<std::string> MissingCompositor(const std::string& compositor);

// A compositor in its own X server, its output a window there of 1000x740
// logical pixels, which the test reads back and gives its input to through
// XTest. One that does not start, or shows no output in time, throws
// std::runtime_error with what it said. Points are the output's pixels.
class Compositor {
 public:
  static constexpr int kOutputWidth = 1000, kOutputHeight = 740;
  static constexpr const char* kSocket = "tessavond-test";

  explicit Compositor(const CompositorRun& run);

  Display* x() const { return x_.get(); }
  const std::filesystem::path& runtime() const { return runtime_.path(); }
  const std::string& name() const { return run_.compositor; }
  // Logical pixels as the compositor draws them, in the output's pixels.
  int px(int logical) const { return logical * run_.scale; }
  // Rows at the top that change on their own (weston's panel and its clock).
  int panelHeight() const { return panelHeight_; }
  // Throws, with what it said, once the compositor has ended.
  void expectRunning();

  // The environment of a native Wayland client of it: this process's, minus
  // what would send the client elsewhere or change how it draws.
  std::vector<std::string> clientEnvironment() const;

  // The output as the compositor drew it last; as it was before any client
  // showed.
  Picture screen() const;
  const Picture& desktop() const { return desktop_; }

  // Whether the compositor draws anything but the panel's clock, or anything
  // within `region` when one is given, before `deadline`; what it drew before
  // this is not counted again.
  bool drawsBefore(std::chrono::steady_clock::time_point deadline,
                   std::optional<Rect> region = std::nullopt);
  bool drawsWithin(std::chrono::milliseconds timeout, std::optional<Rect> region = std::nullopt);
  // The compositor fades windows in and out: the output once it has drawn
  // nothing for a while (but for the panel's clock).
  Picture stillScreen();

  void movePointer(int x, int y);
  // Moves the pointer there in small steps, as a hand does: Qt takes a
  // single jump over a menu for no move of the mouse, and opens no submenu.
  void glidePointer(int x, int y);
  // A click as a hand gives it, the button held for a moment: pressed and
  // released at once, the two may meet a compositor's or Qt's handling of the
  // press half way (a menu's grab), and the window's next click does nothing.
  void click(int x, int y);
  void drag(int fromX, int fromY, int toX, int toY);
  std::pair<int, int> pointer() const { return pointer_; }
  // Out of every window's way, in the output's bottom-right corner; a busy
  // mutter may draw it there late.
  void parkPointer();
  bool nearParkedPointer(int x, int y) const;

  // The smallest rectangle holding every pixel that differs from the desktop
  // as it was before any client: the one window shown, with its title bar.
  std::optional<Rect> shownArea();

 private:
  std::filesystem::path log() const;
  std::filesystem::path output() const;
  std::string said() const;
  void meetPointers();
  bool findOutput();
  void watchDrawing();

  CompositorRun run_;
  XvfbServer server_;
  XConnection x_;
  TemporaryFolder runtime_;
  TemporaryFolder home_;
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<ChildProcess> process_;
  Rect output_;
  Window outputWindow_ = 0;
  int damageEvent_ = 0;
  int panelHeight_ = 0;
  Picture desktop_;
  std::pair<int, int> pointer_;
};

// mutter draws its background again, a shade off, once windows are shown.
bool Differs(Rgb a, Rgb b);
