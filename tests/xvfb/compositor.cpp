/*
 * Runs weston or mutter inside a private X server, moves the pointer there, and learns what was
 * drawn from damage events and grabbed pictures. The constructor goes in a fixed order: start the
 * compositor, find its window, watch its drawing, bring the pointers together, park them, and keep
 * the still screen as the desktop. drawsBefore takes events off the one X queue, and the waits for
 * drawing or for stillness rest on it. Callers give points within the output; output_ shifts them
 * to the X screen.
 */
#include <QLibraryInfo>

#include "compositor.h"

#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "poll_until.h"
#include "tests/support/whole_file.h"
#include "x_window.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The output counts as still once the compositor has drawn nothing for this
// long: its fades and the game's own frames come far closer together.
constexpr auto kQuiet = 250ms;
// How long a hand holds a mouse button down in a click.
constexpr auto kButtonHeld = 100ms;

std::string Tail(const std::string& text, size_t length = 2000) {
  return text.size() <= length ? text : "..." + text.substr(text.size() - length);
}

}  // namespace

// "mutter_scale2" splits at index 6 into "mutter" and, past the six characters of "_scale", 2. A
// suffix without a number makes std::stoi throw.
CompositorRun ParseCompositorRun(const std::string& run) {
  const auto at = run.find("_scale");
  if (at == std::string::npos) return {run, 1};
  return {run.substr(0, at), std::stoi(run.substr(at + 6))};
}

std::optional<std::string> MissingCompositor(const std::string& compositor) {
  std::vector<std::string> programs{"Xvfb", compositor};
  if (compositor == "mutter") programs.emplace_back("dbus-daemon");
  if (auto missing = MissingProgram(programs)) return missing;
  const fs::path plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
                          "/platforms/libqwayland-generic.so";
  if (!fs::exists(plugin))
    return "skipped: Qt's Wayland platform plugin is not installed (" + plugin.string() + ")";
  return std::nullopt;
}

// A channel may be off by 8 and still count as the same: 100 against 108 is equal, 100 against 109
// differs.
bool Differs(Rgb a, Rgb b) {
  constexpr int kShade = 8;
  return std::abs(a.red - b.red) > kShade || std::abs(a.green - b.green) > kShade ||
         std::abs(a.blue - b.blue) > kShade;
}

// px() reads run_, so run_ must stay declared before server_. At scale 2 the X screen is
// 2048x1536, with room for an output of 2000x1480. process_ is declared after the server, the
// folders and the bus, so it is destroyed, and the compositor killed, before they go.
Compositor::Compositor(const CompositorRun& run)
    : run_(run), server_(px(1024), px(768), 24), x_(server_.display()) {
  // Xlib's default handler ends the process on an error, such as a window that goes between being
  // listed and being measured.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  chmod(runtime_.path().c_str(), 0700);
  // Built from nothing rather than from this process's environment, so that no variable of the
  // user's own session reaches the compositor.
  std::vector<std::string> environment{"DISPLAY=" + server_.display(),
                                       "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                                       "HOME=" + home_.path().string(),
                                       "PATH=/usr/bin:/bin",
                                       "NO_AT_BRIDGE=1",
                                       "GSETTINGS_BACKEND=memory"};
  std::vector<std::string> command;
  if (name() == "weston") {
    command = {"weston",
               "--backend=x11-backend.so",
               "--width=" + std::to_string(kOutputWidth),
               "--height=" + std::to_string(kOutputHeight),
               "--scale=" + std::to_string(px(1)),
               std::string("--socket=") + kSocket,
               "--idle-time=0",
               "--log=" + log().string()};
    // The panel's clock changes the screen every minute.
    panelHeight_ = px(32);
  } else if (name() == "mutter") {
    bus_ = std::make_unique<SessionBus>(home_.path());
    environment.push_back(bus_->variable());
    // mutter takes its mode in device pixels, 2000x1480 at scale 2, where weston is given 1000x740
    // and the scale. findOutput looks for the device size in both cases.
    environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(px(kOutputWidth)) +
                          "x" + std::to_string(px(kOutputHeight)));
    environment.push_back("MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" + std::to_string(px(1)));
    command = {"mutter", "--nested", "--wayland", "--no-x11",
               std::string("--wayland-display=") + kSocket};
  } else {
    throw std::runtime_error("unknown compositor \"" + name() + "\"");
  }
  process_ = std::make_unique<ChildProcess>(command, environment, output().string());
  // The socket lets clients connect and the window lets the test see them, so both are awaited. A
  // compositor that ends early throws from expectRunning at once instead of using up the 20 s.
  if (!PollUntil(20s, [&] {
        expectRunning();
        return fs::exists(runtime_.path() / kSocket) && findOutput();
      }))
    throw std::runtime_error(name() + " showed no output within 20 s" + said());
  // meetPointers waits on damage events, so the watch comes first. The pointer is parked before
  // the desktop is kept, so that the reference picture has it in its corner.
  watchDrawing();
  meetPointers();
  parkPointer();
  desktop_ = stillScreen();
}

void Compositor::expectRunning() {
  if (const auto status = process_->exitStatus())
    throw std::runtime_error(name() + " " + DescribeWaitStatus(*status) + said());
}

// DISPLAY is dropped and not set again, which leaves the client no X server to fall back on. The
// variables added below are dropped first, so each appears once.
std::vector<std::string> Compositor::clientEnvironment() const {
  std::vector<std::string> environment =
      CurrentEnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM",
                                 "SDL_AUDIODRIVER", "QT_SCALE_FACTOR", "QT_WAYLAND_DECORATION",
                                 "QT_WAYLAND_DISABLE_WINDOWDECORATION", "WAYLAND_DEBUG"});
  environment.insert(environment.end(), {std::string("WAYLAND_DISPLAY=") + kSocket,
                                         "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                                         "QT_QPA_PLATFORM=wayland", "SDL_AUDIODRIVER=dummy"});
  return environment;
}

Picture Compositor::screen() const { return GrabArea(x(), DefaultRootWindow(x()), output_); }

bool Compositor::drawsBefore(std::chrono::steady_clock::time_point deadline,
                             std::optional<Rect> region) {
  // Without a region, drawing that stays inside the panel's rows (0 to 31 for weston at scale 1)
  // does not count.
  const Rect within = region.value_or(Rect{0, panelHeight_, output_.width, output_.height});
  for (;;) {
    bool drew = false;
    // The queue is emptied before poll, which watches only the socket and would sleep over events
    // Xlib has already read. It is also emptied before the deadline is checked, so drawing already
    // reported counts even when time is up.
    while (XPending(x())) {
      XEvent event;
      XNextEvent(x(), &event);
      if (event.type != damageEvent_ + XDamageNotify) continue;
      const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
      // Touching edges do not overlap: a region of columns 0 to 63 ignores an area starting at 64.
      // The loop goes on after a match, so that the rest of the queue is not left for the next
      // call.
      drew = drew || (area.x < within.x + within.width && area.x + area.width > within.x &&
                      area.y < within.y + within.height && area.y + area.height > within.y);
    }
    if (drew) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left rounds to 0 and ends the wait. A negative timeout must not
    // reach poll, which would then wait without limit.
    if (left.count() <= 0) return false;
    pollfd ready{.fd = ConnectionNumber(x()), .events = POLLIN, .revents = 0};
    poll(&ready, 1, static_cast<int>(left.count()));
  }
}

bool Compositor::drawsWithin(std::chrono::milliseconds timeout, std::optional<Rect> region) {
  return drawsBefore(std::chrono::steady_clock::now() + timeout, region);
}

// Each drawing starts the quiet time anew. Output that never rests is returned as it stands after
// about 10 s, without an error.
Picture Compositor::stillScreen() {
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < giveUp && drawsWithin(kQuiet)) {
  }
  return screen();
}

void Compositor::movePointer(int x, int y) {
  MovePointer(this->x(), output_.x + x, output_.y + y);
  pointer_ = {x, y};
}

void Compositor::glidePointer(int x, int y) {
  constexpr int kSteps = 10;
  // A copy: movePointer changes pointer_ at each step, and the steps are counted from the start.
  // Multiplying before dividing makes the last one land exactly: 0 to 25 goes 2, 5, 7 and so on to
  // 25.
  const auto [fromX, fromY] = pointer_;
  for (int step = 1; step <= kSteps; ++step)
    movePointer(fromX + (x - fromX) * step / kSteps, fromY + (y - fromY) * step / kSteps);
}

void Compositor::click(int x, int y) {
  movePointer(x, y);
  Click(this->x(), output_.x + x, output_.y + y, kButtonHeld);
}

void Compositor::drag(int fromX, int fromY, int toX, int toY) {
  movePointer(fromX, fromY);
  Drag(x(), output_.x + fromX, output_.y + fromY, output_.x + toX, output_.y + toY);
  // Drag moves the X pointer without movePointer, so the new place is noted here for the next
  // glide.
  pointer_ = {toX, toY};
}

void Compositor::parkPointer() { movePointer(px(kOutputWidth) - 2, px(kOutputHeight) - 2); }

// At scale 1 this is the corner from column 952 and row 692 on, wide enough for the pointer's
// picture around its parked point.
bool Compositor::nearParkedPointer(int x, int y) const {
  const int pointerSize = px(48);
  return x >= px(kOutputWidth) - pointerSize && y >= px(kOutputHeight) - pointerSize;
}

// Expects the pointer to be parked, since only its corner is left out. The bounds start inside
// out, so the first differing pixel sets all four, and a `right` still at -1 means none differed.
// Both ends are included: columns 100 to 299 give a width of 200.
std::optional<Rect> Compositor::shownArea() {
  const Picture now = stillScreen();
  int left = now.width, top = now.height, right = -1, bottom = -1;
  for (int y = panelHeight_; y < now.height; ++y) {
    for (int col = 0; col < now.width; ++col) {
      if (!Differs(now.at(col, y), desktop_.at(col, y)) || nearParkedPointer(col, y)) continue;
      left = std::min(left, col);
      right = std::max(right, col);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

fs::path Compositor::log() const { return home_.path() / "weston.log"; }
fs::path Compositor::output() const { return home_.path() / "output.txt"; }

// What the compositor said, for a failure's message.
std::string Compositor::said() const {
  std::string text = ReadFile(output());
  // Only weston is told to write this log.
  if (fs::exists(log())) text += ReadFile(log());
  return text.empty() ? std::string() : "; it said: " + Tail(text);
}

// weston moves its pointer by how far the X pointer moved in its window, so
// the two part where either stops at an edge. Pushed into the corner, they
// meet there; from then on the X pointer stays inside the output and they
// go together. A busy weston may take several moves as one, which would not
// reach the edge: each push waits until the compositor has drawn its
// pointer in that corner (for at most a second: it may stand there
// already).
void Compositor::meetPointers() {
  const int corner = px(64);
  const Rect bottomRight{px(kOutputWidth) - corner, px(kOutputHeight) - corner, corner, corner};
  for (int push = 0; push < 3; ++push) {
    // Goes past movePointer, so pointer_ is not kept up here; the constructor's parkPointer sets
    // it afterwards.
    MovePointer(x(), output_.x + px(kOutputWidth) - 1, output_.y + px(kOutputHeight) - 1);
    drawsWithin(1s, bottomRight);
    MovePointer(x(), output_.x, output_.y);
    drawsWithin(1s, Rect{0, 0, corner, corner});
  }
}

// The compositor's window: the one of the output's size.
bool Compositor::findOutput() {
  // Called again by the constructor's poll until a window has exactly the output's size;
  // outputWindow_ stays 0, which is no window, until then.
  for (const Window window : TopLevelWindows(x())) {
    const Rect at = ScreenGeometry(x(), window);
    if (at.width == px(kOutputWidth) && at.height == px(kOutputHeight)) {
      output_ = at;
      outputWindow_ = window;
    }
  }
  return outputWindow_ != 0;
}

// The server reports every rectangle the compositor draws into its window.
void Compositor::watchDrawing() {
  int error = 0;
  if (!XDamageQueryExtension(x(), &damageEvent_, &error))
    throw std::runtime_error("the X server has no DAMAGE extension");
  // Raw rectangles are reported even where the area is already damaged, so the damage never has to
  // be cleared to hear of the next drawing.
  XDamageCreate(x(), outputWindow_, XDamageReportRawRectangles);
  // Waits until the server has taken the request, so that the drawing set off by meetPointers is
  // reported. False keeps the events already queued.
  XSync(x(), False);
}
