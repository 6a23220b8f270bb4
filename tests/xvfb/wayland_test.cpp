// The built game as a native Wayland client, as a player with qt6-wayland
// meets it: a compositor (TESSAVOND_TEST_COMPOSITOR: weston or mutter) runs
// nested in a private Xvfb, takes the player's input from XTest in its
// window there, and draws the game's windows and the pointer into it, where
// the test reads them back. The program cannot be asked where its windows
// are: they are found on the screen.

// GoogleTest and Qt first: Xlib's macros (None, Bool) would break their
// headers.
#include <gtest/gtest.h>

#include "forms/cursor_image.h"
#include "forms/program.h"

#include <QLibraryInfo>

#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "picture.h"
#include "png_file.h"
#include "poll_until.h"
#include "rules/score_file.h"
#include "session_bus.h"
#include "tests/support/temporary_folder.h"
#include "x_connection.h"
#include "x_window.h"
#include "xvfb_server.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kProgramPath = TESSAVOND_PROGRAM;
const fs::path kSdlCuesPath = TESSAVOND_SDL_CUES;
const fs::path kDataFolder = TESSAVOND_DATA_DIR;

constexpr int kOutputWidth = 1000, kOutputHeight = 740;
constexpr const char* kSocket = "tessavond-test";
// Client pixels of the status label and of the board's inside.
constexpr int kLabelX = 24, kLabelY = 240, kLabelWidth = 273, kLabelHeight = 25;
constexpr int kBoardInsideX = 25, kBoardInsideY = 113;
constexpr Rgb kLabelBackground{69, 69, 69};
// The menu bar's height, above the client area.
constexpr int kMenuBar = 19;
// Qt's own title bar: its buttons' centres from the window's top-right corner.
constexpr int kButtonY = 14, kCloseX = 18, kMaximizeX = 41, kMinimizeX = 64;
// The output counts as still once the compositor has drawn nothing for this
// long: its fades and the game's own frames come far closer together.
constexpr auto kQuiet = 250ms;
// How long a hand holds a mouse button down in a click.
constexpr auto kButtonHeld = 100ms;
// How long an input that reached its window has to show its effect.
constexpr auto kEffectTimeout = 15s;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Described(Rect r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) +
         "," + std::to_string(r.y);
}

// mutter draws its background again, a shade off, once windows are shown.
bool Differs(Rgb a, Rgb b) {
  constexpr int kShade = 8;
  return std::abs(a.red - b.red) > kShade || std::abs(a.green - b.green) > kShade ||
         std::abs(a.blue - b.blue) > kShade;
}

// TESSAVOND_TEST_COMPOSITOR names the compositor, and its output's scale
// when that is not 1: "weston", "weston_scale2".
std::string AskedRun() {
  const char* name = std::getenv("TESSAVOND_TEST_COMPOSITOR");
  return name ? name : "weston";
}
std::string AskedCompositor() { return AskedRun().substr(0, AskedRun().find("_scale")); }
int AskedScale() {
  const std::string run = AskedRun();
  const auto at = run.find("_scale");
  return at == std::string::npos ? 1 : std::stoi(run.substr(at + 6));
}

// Logical pixels as the compositor draws them, in the output's pixels.
int Px(int logical) {
  static const int scale = AskedScale();
  return logical * scale;
}

// Nothing when the compositor asked for, and what the game needs to be its
// client, are installed; otherwise the reason to skip.
std::optional<std::string> MissingCompositor() {
  std::vector<std::string> programs{"Xvfb", AskedCompositor()};
  if (AskedCompositor() == "mutter") programs.emplace_back("dbus-daemon");
  if (auto missing = MissingProgram(programs)) return missing;
  const fs::path plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() +
                          "/platforms/libqwayland-generic.so";
  if (!fs::exists(plugin))
    return "skipped: Qt's Wayland platform plugin is not installed (" + plugin.string() + ")";
  return std::nullopt;
}

std::string Tail(const std::string& text, size_t length = 2000) {
  return text.size() <= length ? text : "..." + text.substr(text.size() - length);
}

// A compositor in its own X server, its output a window there. One that does
// not start, or shows no output in time, is a failure with what it said.
class Compositor {
 public:
  Compositor() : server_(Px(1024), Px(768), 24), x_(server_.display()) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    chmod(runtime_.path().c_str(), 0700);
    const std::string name = AskedCompositor();
    std::vector<std::string> environment{"DISPLAY=" + server_.display(),
                                         "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                                         "HOME=" + home_.path().string(),
                                         "PATH=/usr/bin:/bin",
                                         "NO_AT_BRIDGE=1",
                                         "GSETTINGS_BACKEND=memory"};
    std::vector<std::string> command;
    if (name == "weston") {
      command = {"weston",
                 "--backend=x11-backend.so",
                 "--width=" + std::to_string(kOutputWidth),
                 "--height=" + std::to_string(kOutputHeight),
                 "--scale=" + std::to_string(Px(1)),
                 std::string("--socket=") + kSocket,
                 "--idle-time=0",
                 "--log=" + log().string()};
      // The panel's clock changes the screen every minute.
      panelHeight_ = Px(32);
    } else if (name == "mutter") {
      bus_ = std::make_unique<SessionBus>(home_.path());
      environment.push_back(bus_->variable());
      environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(Px(kOutputWidth)) +
                            "x" + std::to_string(Px(kOutputHeight)));
      environment.push_back("MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" + std::to_string(Px(1)));
      command = {"mutter", "--nested", "--wayland", "--no-x11",
                 std::string("--wayland-display=") + kSocket};
    } else {
      throw std::runtime_error("unknown compositor \"" + name + "\"");
    }
    process_ = std::make_unique<ChildProcess>(command, environment, output().string());
    if (!PollUntil(20s, [&] {
          expectRunning();
          return fs::exists(runtime_.path() / kSocket) && findOutput();
        }))
      throw std::runtime_error(name + " showed no output within 20 s" + said());
    watchDrawing();
    meetPointers();
    parkPointer();
    desktop_ = stillScreen();
  }

  Display* x() const { return x_.get(); }
  const fs::path& runtime() const { return runtime_.path(); }
  void expectRunning() {
    if (const auto status = process_->exitStatus())
      throw std::runtime_error(AskedCompositor() + " " + DescribeWaitStatus(*status) + said());
  }

  // The output as the compositor drew it last.
  Picture screen() const { return GrabArea(x(), DefaultRootWindow(x()), output_); }

  // Whether the compositor draws anything but the panel's clock, or anything
  // within `region` when one is given, before `deadline`; what it drew before
  // this is not counted again.
  bool drawsBefore(std::chrono::steady_clock::time_point deadline,
                   std::optional<Rect> region = std::nullopt) {
    const Rect within = region.value_or(Rect{0, panelHeight_, output_.width, output_.height});
    for (;;) {
      bool drew = false;
      while (XPending(x())) {
        XEvent event;
        XNextEvent(x(), &event);
        if (event.type != damageEvent_ + XDamageNotify) continue;
        const XRectangle& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
        drew = drew || (area.x < within.x + within.width && area.x + area.width > within.x &&
                        area.y < within.y + within.height && area.y + area.height > within.y);
      }
      if (drew) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{.fd = ConnectionNumber(x()), .events = POLLIN, .revents = 0};
      poll(&ready, 1, static_cast<int>(left.count()));
    }
  }
  bool drawsWithin(std::chrono::milliseconds timeout, std::optional<Rect> region = std::nullopt) {
    return drawsBefore(std::chrono::steady_clock::now() + timeout, region);
  }

  // The compositor fades windows in and out: the output once it has drawn
  // nothing for a while (but for the panel's clock).
  Picture stillScreen() {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < giveUp && drawsWithin(kQuiet)) {
    }
    return screen();
  }

  void movePointer(int x, int y) {
    MovePointer(this->x(), output_.x + x, output_.y + y);
    pointer_ = {x, y};
  }
  // Moves the pointer there in small steps, as a hand does: Qt takes a
  // single jump over a menu for no move of the mouse, and opens no submenu.
  void glidePointer(int x, int y) {
    constexpr int kSteps = 10;
    const auto [fromX, fromY] = pointer_;
    for (int step = 1; step <= kSteps; ++step)
      movePointer(fromX + (x - fromX) * step / kSteps, fromY + (y - fromY) * step / kSteps);
  }
  // A click as a hand gives it, the button held for a moment: pressed and
  // released at once, the two may meet a compositor's or Qt's handling of the
  // press half way (a menu's grab), and the window's next click does nothing.
  void click(int x, int y) {
    movePointer(x, y);
    Click(this->x(), output_.x + x, output_.y + y, kButtonHeld);
  }
  void drag(int fromX, int fromY, int toX, int toY) {
    movePointer(fromX, fromY);
    Drag(this->x(), output_.x + fromX, output_.y + fromY, output_.x + toX, output_.y + toY);
    pointer_ = {toX, toY};
  }
  std::pair<int, int> pointer() const { return pointer_; }
  // Out of every window's way; a busy mutter may draw it there late.
  void parkPointer() { movePointer(Px(kOutputWidth) - 2, Px(kOutputHeight) - 2); }
  static bool nearParkedPointer(int x, int y) {
    const int pointerSize = Px(48);
    return x >= Px(kOutputWidth) - pointerSize && y >= Px(kOutputHeight) - pointerSize;
  }

  // The smallest rectangle holding every pixel that differs from the desktop
  // as it was before the game: the one window shown, with its title bar.
  std::optional<Rect> shownArea() {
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

 private:
  fs::path log() const { return home_.path() / "weston.log"; }
  fs::path output() const { return home_.path() / "output.txt"; }
  // What the compositor said, for a failure's message.
  std::string said() const {
    std::string text = ReadFile(output());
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
  void meetPointers() {
    const int corner = Px(64);
    const Rect bottomRight{Px(kOutputWidth) - corner, Px(kOutputHeight) - corner, corner, corner};
    for (int push = 0; push < 3; ++push) {
      MovePointer(x(), output_.x + Px(kOutputWidth) - 1, output_.y + Px(kOutputHeight) - 1);
      drawsWithin(1s, bottomRight);
      MovePointer(x(), output_.x, output_.y);
      drawsWithin(1s, Rect{0, 0, corner, corner});
    }
  }

  // The compositor's window: the one of the output's size.
  bool findOutput() {
    for (const Window window : TopLevelWindows(x())) {
      const Rect at = ScreenGeometry(x(), window);
      if (at.width == Px(kOutputWidth) && at.height == Px(kOutputHeight)) {
        output_ = at;
        outputWindow_ = window;
      }
    }
    return outputWindow_ != 0;
  }

  // The server reports every rectangle the compositor draws into its window.
  void watchDrawing() {
    int error = 0;
    if (!XDamageQueryExtension(x(), &damageEvent_, &error))
      throw std::runtime_error("the X server has no DAMAGE extension");
    XDamageCreate(x(), outputWindow_, XDamageReportRawRectangles);
    XSync(x(), False);
  }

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

// What reached the game through its Wayland connection, read from the
// protocol log libwayland writes for WAYLAND_DEBUG=client on the game's
// standard error: the game's windows standing, in the order it made them,
// which of them has the keyboard and the pointer, and the key and button
// presses that reached the one in front (the newest: a box over the main
// window, a menu over its bar, the help window in its place).
class ProtocolLog {
 public:
  explicit ProtocolLog(fs::path file) : file_(std::move(file)) {}

  int keyPressesInFront(int evdevCode) {
    read();
    return keyPresses_[evdevCode];
  }
  int buttonPressesInFront() {
    read();
    return buttonPresses_;
  }
  // Presses that reached the window in front while, as far as it knew, the
  // button was still held down.
  int pressesTakenForNone() {
    read();
    return pressesTakenForNone_;
  }
  int pointerMovesInFront() {
    read();
    return pointerMoves_;
  }
  std::string lastPressAt() {
    read();
    std::string text = lastPressAt_;
    for (const auto& line : pointerLines_) text += "\n  " + line;
    return text;
  }

  // The game's standard error without the protocol log.
  std::string said() const {
    std::istringstream lines(ReadFile(file_));
    std::string text;
    for (std::string line; std::getline(lines, line);)
      if (!isLogLine(line)) text += line + "\n";
    return text;
  }

 private:
  // "[ 276399.576] wl_keyboard@7.enter(...)", "[ 276373.205]  -> xdg_...".
  static bool isLogLine(const std::string& line) {
    const auto end = line.find("] ");
    return line.rfind('[', 0) == 0 && end != std::string::npos &&
           line.find_first_not_of(" 0123456789.", 1) == end;
  }

  // libwayland 1.23 names the event queue after the time and an object
  // "name#id" ("[ 3365146.844] {Default Queue}  -> xdg_wm_base#3..."), where
  // 1.21 wrote no queue and "name@id": a line is read in the older form.
  static std::string inOlderForm(std::string line) {
    const auto time = line.find("] ");
    if (time != std::string::npos && line.compare(time + 2, 1, "{") == 0) {
      const auto queue = line.find("} ", time);
      if (queue != std::string::npos) line.erase(time + 2, queue + 2 - (time + 2));
    }
    for (size_t at = 1; (at = line.find('#', at)) != std::string::npos; ++at) {
      const auto before = static_cast<unsigned char>(line[at - 1]);
      const auto after = static_cast<unsigned char>(line[at + 1]);
      if ((std::isalnum(before) || before == '_') && std::isdigit(after)) line[at] = '@';
    }
    return line;
  }

  // The number after "name@" in `text` from `from`, or 0.
  static int idAfter(const std::string& text, const std::string& name, size_t from = 0) {
    const auto at = text.find(name + "@", from);
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + name.size() + 1);
  }

  // The comma-separated arguments of an event: "key(23, 4567, 63, 1)".
  static std::vector<std::string> argumentsOf(const std::string& line) {
    std::vector<std::string> words;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return words;
    std::istringstream in(line.substr(open + 1, close - open - 1));
    for (std::string word; std::getline(in, word, ',');)
      words.push_back(word.substr(word.find_first_not_of(' ')));
    return words;
  }

  bool inFront(int surface) const {
    return surface != 0 && !windows_.empty() && windows_.back() == surface;
  }

  void take(const std::string& line) {
    if (line.find("-> xdg_wm_base@") != std::string::npos &&
        line.find(".get_xdg_surface(") != std::string::npos) {
      const int xdg = idAfter(line, "xdg_surface"), surface = idAfter(line, "wl_surface");
      surfaceOf_[xdg] = surface;
      windows_.push_back(surface);
      held_.erase(surface);
    } else if (line.find("-> xdg_surface@") != std::string::npos &&
               line.find(".destroy()") != std::string::npos) {
      std::erase(windows_, surfaceOf_[idAfter(line, "xdg_surface")]);
    } else if (line.find("] wl_keyboard@") != std::string::npos) {
      if (line.find(".enter(") != std::string::npos) keyboard_ = idAfter(line, "wl_surface");
      if (line.find(".leave(") != std::string::npos) keyboard_ = 0;
      const auto words = argumentsOf(line);
      if (line.find(".key(") != std::string::npos && words.size() == 4 && words[3] == "1" &&
          inFront(keyboard_))
        ++keyPresses_[std::atoi(words[2].c_str())];
    } else if (line.find("] wl_pointer@") != std::string::npos) {
      pointerLines_.push_back(line.substr(line.find("] ") + 2) + " front " +
                              std::to_string(windows_.empty() ? 0 : windows_.back()));
      if (pointerLines_.size() > 30) pointerLines_.erase(pointerLines_.begin());
      if (line.find(".enter(") != std::string::npos) pointer_ = idAfter(line, "wl_surface");
      if (line.find(".leave(") != std::string::npos) pointer_ = 0;
      const auto words = argumentsOf(line);
      if (line.find(".button(") != std::string::npos && words.size() == 4) {
        const bool pressed = words[3] == "1";
        // Qt takes a press on a window whose last press was released over
        // another (a menu that took the pointer) for no click.
        if (pressed && inFront(pointer_))
          ++(held_[pointer_] ? pressesTakenForNone_ : buttonPresses_);
        held_[pointer_] = pressed;
      }
      if ((line.find(".motion(") != std::string::npos ||
           line.find(".enter(") != std::string::npos) &&
          inFront(pointer_)) {
        ++pointerMoves_;
        pointerAt_ = words.size() >= 2 ? words[words.size() - 2] + "," + words.back() : "?";
      }
      if (line.find(".button(") != std::string::npos && words.size() == 4 && words[3] == "1")
        lastPressAt_ = pointerAt_;
    }
  }

  // Whole lines only: the game may be writing the next one.
  void read() {
    std::ifstream in(file_, std::ios::binary);
    in.seekg(read_);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    read_ += static_cast<std::streamoff>(text.size());
    partial_ += text;
    size_t start = 0;
    for (size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1)
      take(inOlderForm(partial_.substr(start, end - start)));
    partial_.erase(0, start);
  }

  fs::path file_;
  std::streamoff read_ = 0;
  std::string partial_;
  std::map<int, int> surfaceOf_;  // by xdg_surface
  std::vector<int> windows_;      // wl_surface ids, oldest first
  int keyboard_ = 0, pointer_ = 0;
  std::map<int, int> keyPresses_;
  int buttonPresses_ = 0, pressesTakenForNone_ = 0, pointerMoves_ = 0;
  std::map<int, bool> held_;  // by wl_surface: a press it saw not yet released over it
  std::string pointerAt_, lastPressAt_;
  std::vector<std::string> pointerLines_;
};

// The knife as the game's cursor file draws it, enlarged pixel for pixel to
// the output's scale.
struct Knife {
  QImage image;
  QPoint hotSpot;
};

Knife KnifeFile(const char* name) {
  const std::string bytes = ReadFile(kDataFolder / forms::PathFromUtf8(name));
  const auto picture = forms::DecodeCursorFile(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!picture) throw std::runtime_error(std::string("cannot read ") + name);
  const QImage& image = picture->image;
  return {image.scaled(Px(image.width()), Px(image.height())), picture->hotSpot * Px(1)};
}

// Whether the compositor draws `knife` at the pointer: its opaque pixels are
// on the screen, its hot spot at the pointer.
bool ShowsKnife(const Picture& screen, std::pair<int, int> pointer, const Knife& knife) {
  int opaque = 0, matching = 0;
  for (int y = 0; y < knife.image.height(); ++y) {
    for (int col = 0; col < knife.image.width(); ++col) {
      const QRgb pixel = knife.image.pixel(col, y);
      if (qAlpha(pixel) != 255) continue;
      ++opaque;
      const int sx = pointer.first - knife.hotSpot.x() + col;
      const int sy = pointer.second - knife.hotSpot.y() + y;
      if (sx < 0 || sy < 0 || sx >= screen.width || sy >= screen.height) continue;
      const Rgb seen = screen.at(sx, sy);
      if (seen == Rgb{static_cast<std::uint8_t>(qRed(pixel)),
                      static_cast<std::uint8_t>(qGreen(pixel)),
                      static_cast<std::uint8_t>(qBlue(pixel))})
        ++matching;
    }
  }
  return opaque > 0 && matching == opaque;
}

// The game in a program folder of its own, a Wayland client of `compositor`;
// what it writes on standard error is kept, with its protocol log.
class Game {
 public:
  explicit Game(Compositor& compositor) : compositor_(compositor), protocol_(errors()) {
    fs::copy(kProgramPath, folder_.path() / kProgramPath.filename());
    fs::copy(kSdlCuesPath, folder_.path() / kSdlCuesPath.filename());
    for (const auto& entry : fs::directory_iterator(kDataFolder))
      fs::copy(entry.path(), folder_.path() / entry.path().filename());
    const std::string program = (folder_.path() / kProgramPath.filename()).string();
    std::vector<std::string> environment = CurrentEnvironmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "SDL_AUDIODRIVER",
         "QT_SCALE_FACTOR", "QT_WAYLAND_DECORATION", "QT_WAYLAND_DISABLE_WINDOWDECORATION",
         "WAYLAND_DEBUG"});
    environment.insert(environment.end(), {std::string("WAYLAND_DISPLAY=") + kSocket,
                                           "XDG_RUNTIME_DIR=" + compositor.runtime().string(),
                                           "QT_QPA_PLATFORM=wayland", "SDL_AUDIODRIVER=dummy",
                                           "WAYLAND_DEBUG=client"});
    program_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", program,
                                 errors().string()},
        environment);
    client_ = waitForMainWindow();
  }

  // What the game said on standard error, its protocol log left out.
  std::string said() const { return protocol_.said(); }
  ProtocolLog& protocol() { return protocol_; }
  fs::path scoreFile() const { return folder_.path() / "SCORE.TXT"; }
  ChildProcess& program() { return *program_; }
  Rect client() const { return client_; }

  void expectRunning() {
    compositor_.expectRunning();
    if (const auto status = program_->exitStatus())
      throw std::runtime_error("the program " + DescribeWaitStatus(*status) +
                               "; it said: " + said());
  }

  // The main window's client area, found by its status label; it may come
  // back elsewhere after it was hidden.
  std::optional<Rect> findClient() const { return findClientIn(compositor_.screen()); }
  std::optional<Rect> findClientIn(const Picture& screen) const {
    auto isLabel = [&](int x, int y) { return screen.at(x, y) == kLabelBackground; };
    // Its text is centred: its left and right columns are its background
    // alone, top to bottom; the desktop may hold the colour elsewhere.
    const int width = Px(kLabelWidth), height = Px(kLabelHeight);
    auto edge = [&](int x, int y) {
      for (int down = 0; down < height; ++down)
        if (!isLabel(x, y + down)) return false;
      return !isLabel(x, y + height) && (y == 0 || !isLabel(x, y - 1));
    };
    for (int y = 1; y + height < screen.height; ++y) {
      for (int x = 1; x + width < screen.width; ++x) {
        if (isLabel(x, y) && !isLabel(x - 1, y) && !isLabel(x + width, y) && edge(x, y) &&
            edge(x + width - 1, y))
          return Rect{x - Px(kLabelX), y - Px(kLabelY), Px(324), Px(275)};
      }
    }
    return std::nullopt;
  }

  Rect waitForMainWindow() {
    std::optional<Rect> found;
    if (!PollUntil(60s, [&] {
          expectRunning();
          // Found where it stands still: a compositor may move a window it
          // has just shown.
          found = findClientIn(compositor_.stillScreen());
          return found.has_value();
        })) {
      const std::string shot = "wayland." + AskedRun() + ".no-window.png";
      SavePng(compositor_.screen(), shot);
      throw std::runtime_error("no game window within 60 s (the screen: " + shot +
                               "); the game said: " + said());
    }
    client_ = *found;
    return client_;
  }

  // The main window alone on the screen, the pointer out of its way: its
  // size with the title bar, and its client area's pixels.
  struct Alone {
    Rect window;
    std::vector<Rgb> client;
  };
  Alone alone() {
    const Rect shown = window();
    const auto found = findClient();
    if (!found) throw std::runtime_error("the main window is not on the screen");
    client_ = *found;
    return {shown, PixelsOf(compositor_.screen(), client_)};
  }
  // Whether the screen shows the main window as `alone` does, wherever the
  // compositor has put it since: nothing beside it (a larger shown area) nor
  // over it (other pixels). Its title bar is left out, as a compositor may
  // give the window the keyboard back late.
  bool showsAlone(const Alone& alone) {
    const auto shown = shownWindow();
    if (!shown || shown->width != alone.window.width || shown->height != alone.window.height)
      return false;
    const auto found = findClient();
    return found && PixelsOf(compositor_.screen(), *found) == alone.client;
  }

  std::pair<int, int> board(int bx, int by) const {
    return {client_.x + Px(kBoardInsideX + bx), client_.y + Px(kBoardInsideY + by)};
  }

  // The whole window, Qt's title bar included, as it stands alone on the
  // screen.
  Rect window() {
    const auto area = shownWindow();
    if (!area) throw std::runtime_error("no window on the screen");
    return *area;
  }
  std::optional<Rect> shownWindow() {
    compositor_.parkPointer();
    return compositor_.shownArea();
  }

  // Clicks until `done` holds. `aim` finds the target anew for each click:
  // the point to click and where the target stands; `standing` says where it
  // stands now. A click that reached the window in front while the target
  // stood still has `kEffectTimeout` to show its effect, or fails; one that
  // reached no window of the game, or whose target has moved since (mutter
  // moves a window it has just shown again once it is clicked), or that Qt
  // took for none (the window's last press was released over a menu that
  // had taken the pointer), is given again, at most three times in all, and
  // noted.
  template <class Aim, class Standing, class Done>
  void clickUntil(const std::string& what, Aim aim, Standing standing, Done done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const auto [at, stood] = aim();
      const int before = protocol_.buttonPressesInFront();
      const int takenForNone = protocol_.pressesTakenForNone();
      compositor_.click(at.first, at.second);
      if (PollUntil(1500ms, done)) return;
      const bool reached = protocol_.buttonPressesInFront() > before;
      // A target that has gone is the click's effect beginning.
      if (const auto now = standing(); reached && (!now || now == stood)) {
        if (PollUntil(kEffectTimeout, done)) return;
        throw std::runtime_error(what +
                                 ": the click reached the window standing still and did "
                                 "nothing; aimed at " +
                                 std::to_string(at.first) + "," + std::to_string(at.second) +
                                 " with the window at " + (stood ? Described(*stood) : "?") +
                                 ", the game saw it at " + protocol_.lastPressAt());
      }
      NoteRetry(what + ": clicked again, as the click " +
                (reached ? "reached a window that moved"
                 : protocol_.pressesTakenForNone() > takenForNone
                     ? "reached a window whose last press was released over a menu"
                     : "reached no window of the game"));
    }
    throw std::runtime_error(what + ": no click of three reached the window standing still");
  }

  // Clicks top menu `top`, then its item `item` (separators not counted),
  // found on the screen by their text; over an item with a submenu, the
  // pointer rests there and the submenu's item `subitem` is clicked.
  void choose(int top, int item, std::optional<int> subitem = std::nullopt) {
    std::optional<Rect> popup;
    Picture before;
    // The window and its menu bar are found again for every try.
    clickUntil(
        "the menu title", [&] { return aimAtMenuTitle(top, before); },
        [&] { return findClientIn(compositor_.stillScreen()); },
        [&] { return (popup = newArea(before)).has_value(); });
    const std::pair<int, int> at = itemOf(*popup, item);
    if (!subitem) {
      clickItem(*popup, at);
      return;
    }
    const Picture open = compositor_.stillScreen();
    const int moves = protocol_.pointerMovesInFront();
    compositor_.glidePointer(at.first, at.second);
    // The submenu opens to the right of its item.
    std::optional<Rect> submenu;
    if (!PollUntil(kEffectTimeout, [&] {
          return (submenu = newArea(open, popup->x + popup->width - Px(4))).has_value();
        }))
      throw std::runtime_error(
          std::string("the submenu did not open; the pointer ") +
          (protocol_.pointerMovesInFront() > moves ? "reached" : "never reached") + " the menu");
    clickItem(*submenu, itemOf(*submenu, *subitem));
  }

 private:
  // The pointer rests on the item first, so that only the click changes the
  // menu.
  void clickItem(Rect menu, std::pair<int, int> at) {
    compositor_.movePointer(at.first, at.second);
    const std::vector<Rgb> open = PixelsOf(compositor_.stillScreen(), menu);
    clickUntil(
        "the menu item",
        [&] {
          return std::pair{at, std::optional<Rect>(menu)};
        },
        [&] { return std::optional<Rect>(menu); },
        [&] {
          compositor_.drawsWithin(200ms);
          return PixelsOf(compositor_.screen(), menu) != open;
        });
  }

  // The middle of the menu bar's title `top`, with the pointer resting there,
  // and where the main window stands then, its picture in `before`. mutter
  // may move a window it has just shown while the pointer goes to it: then
  // the window is found again.
  std::pair<std::pair<int, int>, std::optional<Rect>> aimAtMenuTitle(int top, Picture& before) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const Picture bar = compositor_.stillScreen();
      if (const auto found = findClientIn(bar)) client_ = *found;
      std::vector<bool> dark(static_cast<size_t>(client_.width), false);
      for (int y = client_.y - Px(kMenuBar) + 2; y < client_.y - 2; ++y)
        for (int col = 0; col < client_.width; ++col)
          dark[col] = dark[col] || IsDark(bar.at(client_.x + col, y));
      const auto titles = Runs(dark, Px(8));
      if (static_cast<int>(titles.size()) <= top) throw std::runtime_error("menu bar not found");
      const std::pair<int, int> at{client_.x + (titles[top].first + titles[top].second) / 2,
                                   client_.y - Px(kMenuBar) / 2};
      // The pointer is moved first: only the menu is new on the screen then.
      compositor_.movePointer(at.first, at.second);
      before = compositor_.stillScreen();
      if (const auto standing = findClientIn(before); standing == client_) return {at, standing};
    }
    throw std::runtime_error("the main window kept moving");
  }

  // What is new on the screen since `before`, right of `fromX`, the same on
  // two still screens in a row: a busy compositor may pause in the middle of
  // fading a menu in.
  std::optional<Rect> newArea(const Picture& before, int fromX = 0) {
    const auto area = newAreaIn(compositor_.stillScreen(), before, fromX);
    if (!area || newAreaIn(compositor_.stillScreen(), before, fromX) != area) return std::nullopt;
    return area;
  }
  std::optional<Rect> newAreaIn(const Picture& now, const Picture& before, int fromX) const {
    int left = now.width, top = now.height, right = -1, bottom = -1;
    for (int y = client_.y; y < now.height; ++y) {
      for (int col = fromX; col < now.width; ++col) {
        if (!Differs(now.at(col, y), before.at(col, y))) continue;
        left = std::min(left, col);
        right = std::max(right, col);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (right - left > Px(40) && bottom - top > Px(15))
      return Rect{left, top, right - left + 1, bottom - top + 1};
    return std::nullopt;
  }

  std::pair<int, int> itemOf(Rect popup, int item) const {
    const Picture now = compositor_.screen();
    std::vector<bool> rows(static_cast<size_t>(popup.height), false);
    for (int y = Px(3); y < popup.height - Px(3); ++y)
      for (int col = Px(4); col < popup.width - Px(4); ++col)
        rows[y] = rows[y] || IsDark(now.at(popup.x + col, popup.y + y));
    const auto items = Runs(rows, Px(3));
    if (static_cast<int>(items.size()) <= item) throw std::runtime_error("menu item not found");
    return {popup.x + popup.width / 3, popup.y + (items[item].first + items[item].second) / 2};
  }

  fs::path errors() const { return folder_.path() / "stderr.txt"; }

  Compositor& compositor_;
  TemporaryFolder folder_;
  ProtocolLog protocol_;
  std::unique_ptr<ChildProcess> program_;
  Rect client_;
};

// Qt 6.8's Wayland client warns whenever the compositor's text-input leave
// names a surface Qt has already destroyed, as mutter's does for every
// window closed while it had the keyboard (a menu, a message box): a plain Qt
// program with one window writes the same. Those lines are Qt's, not the
// game's.
std::string WithoutQtsTextInputWarnings(const std::string& errors) {
  std::istringstream lines(errors);
  std::string kept, line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("qt.qpa.wayland.textinput: ") ||
        line.find("Got leave event for surface 0x0 ") == std::string::npos) {
      kept += line + '\n';
    }
  }
  return kept;
}

class Wayland : public ::testing::Test {
 protected:
  // Skipped only where the compositor is not installed: one that is and
  // does not start fails the test, with what it said.
  void SetUp() override {
    if (const auto missing = MissingCompositor()) GTEST_SKIP() << *missing;
    compositor_.emplace();
    game_.emplace(*compositor_);
  }
  void TearDown() override {
    if (!game_) return;
    if (HasFailure()) {
      const std::string shot = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      SavePng(compositor_->screen(), "wayland." + AskedRun() + "." + shot + ".png");
    }
    EXPECT_EQ(WithoutQtsTextInputWarnings(game_->said()), "") << "the game wrote on standard error";
  }

  // The knife is shown once the pointer rests at `at`.
  bool knifeAt(std::pair<int, int> at, const Knife& knife) {
    compositor_->movePointer(at.first, at.second);
    return PollUntil(10s, [&] {
      game_->expectRunning();
      return ShowsKnife(compositor_->screen(), compositor_->pointer(), knife);
    });
  }

  // Presses `key` until `done` holds. A press that reached the window in
  // front has `kEffectTimeout` to show its effect, or fails. A compositor
  // gives a new window the keyboard in its own time, a busy one later still:
  // a press that reached no window of the game, or one behind the window in
  // front, is given again, for up to 30 s, and noted.
  template <class Done>
  bool pressUntil(KeySym key, const std::string& what, Done done) {
    const int evdevCode = XKeysymToKeycode(compositor_->x(), key) - 8;
    auto effect = [&] {
      game_->expectRunning();
      return done();
    };
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      const int before = game_->protocol().keyPressesInFront(evdevCode);
      PressKey(compositor_->x(), key);
      if (PollUntil(1500ms, effect)) return true;
      if (game_->protocol().keyPressesInFront(evdevCode) > before) {
        if (PollUntil(kEffectTimeout, effect)) return true;
        throw std::runtime_error(what + ": the key reached the window in front and did nothing");
      }
      NoteRetry(what + ": pressed again, as the window in front did not have the keyboard yet");
    }
    return false;
  }

  // Clicks the close button of Qt's title bar on the window alone on the
  // screen until `done` holds.
  template <class Done>
  void clickCloseButton(const std::string& what, Done done) {
    game_->clickUntil(
        what,
        [&] {
          const Rect window = game_->window();
          return std::pair{
              std::pair{window.x + window.width - Px(kCloseX), window.y + Px(kButtonY)},
              std::optional<Rect>(window)};
        },
        [&] { return game_->shownWindow(); }, done);
  }

  void closeAndExpectCleanExit() {
    clickCloseButton("the main window's close button",
                     [&] { return game_->program().exitStatus().has_value(); });
    const auto status = game_->program().exitStatus();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
  }

  // Clicks a button of Qt's title bar, once: `fromRight` pixels from the
  // window's right edge. Returns once the click has reached the game and
  // the compositor stands still.
  void clickTitleBar(int fromRight) {
    const Rect window = game_->window();
    const int before = game_->protocol().buttonPressesInFront();
    compositor_->click(window.x + window.width - Px(fromRight), window.y + Px(kButtonY));
    ASSERT_TRUE(PollUntil(10s, [&] { return game_->protocol().buttonPressesInFront() > before; }))
        << "the click on the title bar did not reach the game";
    compositor_->stillScreen();
  }

  std::optional<Compositor> compositor_;
  std::optional<Game> game_;
};

TEST_F(Wayland, AWholeGameIsSavedAndTheKnifeStaysAfterF5) {
  const Knife up = KnifeFile("包丁1.cur");
  const Knife down = KnifeFile("包丁2.cur");
  const auto onBoard = game_->board(10, 40);
  ASSERT_TRUE(knifeAt(onBoard, up)) << "the knife does not show over the board";

  ASSERT_TRUE(pressUntil(XK_F5, "F5", [&] {
    return !ShowsKnife(compositor_->screen(), compositor_->pointer(), up);
  })) << "F5 showed no best-score list over the blocked board";
  EXPECT_TRUE(pressUntil(XK_Return, "Return on the list", [&] {
    return ShowsKnife(compositor_->screen(), compositor_->pointer(), up);
  })) << "the knife did not come back once the list closed";

  // The compositor gives the keyboard back to the window in its own time once
  // the list has gone.
  const Picture idle = compositor_->screen();
  const Rect label{game_->client().x + Px(kLabelX), game_->client().y + Px(kLabelY),
                   Px(kLabelWidth), Px(kLabelHeight)};
  ASSERT_TRUE(pressUntil(XK_F2, "F2", [&] {
    return PixelsOf(compositor_->screen(), label) != PixelsOf(idle, label);
  })) << "F2 did not start a game";
  // Presses during the countdown do nothing; the first during cutting cuts
  // and turns the knife down. One cut there makes a score.
  const auto cut = game_->board(36, 40);
  ASSERT_TRUE(PollUntil(15s, [&] {
    game_->expectRunning();
    compositor_->click(cut.first, cut.second);
    std::this_thread::sleep_for(100ms);
    return ShowsKnife(compositor_->screen(), compositor_->pointer(), down);
  })) << "no cut was made";
  const auto beyond = game_->board(265, 40);
  compositor_->movePointer(beyond.first, beyond.second);
  EXPECT_TRUE(PollUntil(10s, [&] {
    return rules::ReadScoreFile(ReadFile(game_->scoreFile())).values[0] != 0;
  })) << "no best score was saved";
  closeAndExpectCleanExit();
}

// The question comes through the ハイスコア submenu; Escape answers no and
// the bests stay.
TEST_F(Wayland, TheResetQuestionKeepsTheBestsOnNo) {
  const std::string before = ReadFile(game_->scoreFile());
  const Game::Alone alone = game_->alone();
  game_->choose(0, 1, 1);  // ゲーム, ハイスコア, 初期化
  ASSERT_TRUE(PollUntil(10s, [&] { return !game_->showsAlone(alone); })) << "no question was asked";
  ASSERT_TRUE(pressUntil(XK_Escape, "Escape on the question", [&] {
    return game_->showsAlone(alone);
  })) << "the question stayed";
  EXPECT_EQ(ReadFile(game_->scoreFile()), before);
  closeAndExpectCleanExit();
}

// The main window hides while help or About shows, and comes back.
TEST_F(Wayland, HelpAndAboutShowAndTheGameComesBack) {
  const Knife up = KnifeFile("包丁1.cur");
  ASSERT_TRUE(pressUntil(XK_F1, "F1", [&] { return !game_->findClient(); }))
      << "F1 left the main window";
  clickCloseButton("the help window's close button", [&] {
    game_->expectRunning();
    return game_->findClient().has_value();
  });
  game_->waitForMainWindow();
  EXPECT_TRUE(knifeAt(game_->board(100, 40), up)) << "no knife after help";

  game_->choose(2, 1);  // About
  ASSERT_TRUE(PollUntil(10s, [&] { return !game_->findClient(); })) << "no About window";
  ASSERT_TRUE(pressUntil(XK_Return, "Return on the About window", [&] {
    return game_->findClient().has_value();
  })) << "Return did not close the About window";
  game_->waitForMainWindow();
  EXPECT_TRUE(knifeAt(game_->board(100, 40), up)) << "no knife after About";
  closeAndExpectCleanExit();
}

// Qt's own title bar offers maximize and minimize on the fixed window: both
// leave it as it was, and the game runs on.
TEST_F(Wayland, NoTitleBarButtonEndsTheGame) {
  const Rect window = game_->window();
  clickTitleBar(kMaximizeX);
  game_->expectRunning();
  ASSERT_TRUE(PollUntil(10s,
                        [&] {
                          game_->expectRunning();
                          const auto now = game_->shownWindow();
                          return now && now->width == window.width && now->height == window.height;
                        }))
      << "after maximize the window is " << Described(game_->window()) << ", was "
      << Described(window);

  clickTitleBar(kMinimizeX);
  game_->waitForMainWindow();
  game_->expectRunning();
  closeAndExpectCleanExit();
}

// The help window, which can be sized, through all its title bar and its
// corner offer: maximized and back, minimized (and shown again), made larger,
// closed; then About opens and closes. Nothing is said on standard error
// (Qt's Wayland plugin once warned of a mutex destroyed while locked after
// such a help window), and the game runs on.
TEST_F(Wayland, HelpThroughItsTitleBarThenAboutSayNothing) {
  ASSERT_TRUE(pressUntil(XK_F1, "F1", [&] { return !game_->findClient(); }))
      << "F1 left the main window";
  const Rect help = game_->window();
  auto shownAs = [&](auto fits) {
    return PollUntil(10s, [&] {
      game_->expectRunning();
      const auto now = game_->shownWindow();
      return now && fits(*now);
    });
  };
  auto clickButton = [&](Rect window, int fromRight) {
    compositor_->click(window.x + window.width - Px(fromRight), window.y + Px(kButtonY));
  };
  clickButton(help, kMaximizeX);
  ASSERT_TRUE(shownAs([&](Rect now) { return now.width > help.width; }))
      << "maximize left the help window " << Described(game_->window());
  clickButton(game_->window(), kMaximizeX);
  ASSERT_TRUE(shownAs([&](Rect now) { return now.width == help.width; }))
      << "the help window stayed " << Described(game_->window());
  const Rect normal = game_->window();
  clickButton(normal, kMinimizeX);
  // It may come back elsewhere.
  ASSERT_TRUE(shownAs([&](Rect now) { return now.width == normal.width; }))
      << "the minimized help window did not come back";
  const Rect back = game_->window();
  // Qt's title bar takes a resize within 3 pixels of the window's edge.
  compositor_->drag(back.x + back.width - Px(1), back.y + back.height - Px(1),
                    back.x + back.width + Px(60), back.y + back.height + Px(40));
  ASSERT_TRUE(shownAs([&](Rect now) { return now.width > back.width; }))
      << "the help window was not made larger: " << Described(game_->window());
  clickButton(game_->window(), kCloseX);
  ASSERT_TRUE(PollUntil(10s, [&] {
    game_->expectRunning();
    return game_->findClient().has_value();
  })) << "the help window did not close";
  game_->waitForMainWindow();

  game_->choose(2, 1);  // About
  ASSERT_TRUE(PollUntil(10s, [&] { return !game_->findClient(); })) << "no About window";
  ASSERT_TRUE(pressUntil(XK_Return, "Return on the About window", [&] {
    return game_->findClient().has_value();
  })) << "Return did not close the About window";
  game_->waitForMainWindow();
  closeAndExpectCleanExit();
}

// Once its window has left the screen the game ends within a second: nothing
// of the toolkit's teardown keeps it running.
TEST_F(Wayland, TheGameEndsAsItsWindowGoes) {
  std::optional<int> status;
  bool gone = false;
  clickCloseButton("the main window's close button", [&] {
    status = game_->program().exitStatus();
    return gone = status || !game_->findClient();
  });
  ASSERT_TRUE(gone) << "the close button did not take the window away";
  if (!status) status = game_->program().waitForExit(1s);
  ASSERT_TRUE(status) << "the game still runs a second after its window went";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
}

}  // namespace
