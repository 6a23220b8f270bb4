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

#include <X11/keysym.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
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

class CompositorUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

// A compositor in its own X server, its output a window there.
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
                 "--log=" + (home_.path() / "weston.log").string()};
      // The panel's clock changes the screen every minute.
      panelHeight_ = Px(32);
    } else if (name == "mutter") {
      try {
        bus_ = std::make_unique<SessionBus>(home_.path());
      } catch (const std::runtime_error& why) {
        throw CompositorUnavailable(why.what());
      }
      environment.push_back(bus_->variable());
      environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(Px(kOutputWidth)) +
                            "x" + std::to_string(Px(kOutputHeight)));
      environment.push_back("MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" + std::to_string(Px(1)));
      command = {"mutter", "--nested", "--wayland", "--no-x11",
                 std::string("--wayland-display=") + kSocket};
    } else {
      throw std::runtime_error("unknown compositor \"" + name + "\"");
    }
    try {
      process_ = std::make_unique<ChildProcess>(command, environment);
    } catch (const std::runtime_error& why) {
      throw CompositorUnavailable(why.what());
    }
    if (!PollUntil(20s, [&] {
          if (const auto status = process_->exitStatus())
            throw CompositorUnavailable(name + " " + DescribeWaitStatus(*status));
          return fs::exists(runtime_.path() / kSocket) && findOutput();
        }))
      throw CompositorUnavailable(name + " showed no output within 20 s");
    meetPointers();
    parkPointer();
    desktop_ = stillScreen();
  }

  Display* x() const { return x_.get(); }
  const fs::path& runtime() const { return runtime_.path(); }
  void expectRunning() {
    if (const auto status = process_->exitStatus())
      throw std::runtime_error(AskedCompositor() + " " + DescribeWaitStatus(*status));
  }

  // The output as the compositor drew it last.
  Picture screen() const { return GrabArea(x(), DefaultRootWindow(x()), output_); }

  // The compositor fades windows in and out: the output once it has stayed
  // the same for 0.8 s (but for the panel's clock).
  Picture stillScreen() const {
    Picture last = screen();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - since < 800ms) {
      std::this_thread::sleep_for(50ms);
      Picture now = screen();
      if (!std::equal(now.pixels.begin() + panelHeight_ * now.width, now.pixels.end(),
                      last.pixels.begin() + panelHeight_ * last.width)) {
        since = std::chrono::steady_clock::now();
        last = std::move(now);
      }
    }
    return last;
  }

  void movePointer(int x, int y) {
    MovePointer(this->x(), output_.x + x, output_.y + y);
    pointer_ = {x, y};
    std::this_thread::sleep_for(100ms);
  }
  void click(int x, int y) {
    movePointer(x, y);
    Click(this->x(), output_.x + x, output_.y + y);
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
  std::optional<Rect> shownArea() const {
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
  // weston moves its pointer by how far the X pointer moved in its window, so
  // the two part where either stops at an edge. Pushed into the corner, they
  // meet there; from then on the X pointer stays inside the output and they
  // go together. A busy weston may take several moves as one, which would not
  // reach the edge: each push is given time of its own.
  void meetPointers() {
    for (int push = 0; push < 3; ++push) {
      MovePointer(x(), output_.x + Px(kOutputWidth) - 1, output_.y + Px(kOutputHeight) - 1);
      std::this_thread::sleep_for(200ms);
      MovePointer(x(), output_.x, output_.y);
      std::this_thread::sleep_for(200ms);
    }
  }

  // The compositor's window: the one of the output's size.
  bool findOutput() {
    for (const Window window : TopLevelWindows(x())) {
      const Rect at = ScreenGeometry(x(), window);
      if (at.width == Px(kOutputWidth) && at.height == Px(kOutputHeight)) output_ = at;
    }
    return output_.width == Px(kOutputWidth);
  }

  XvfbServer server_;
  XConnection x_;
  TemporaryFolder runtime_;
  TemporaryFolder home_;
  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<ChildProcess> process_;
  Rect output_;
  int panelHeight_ = 0;
  Picture desktop_;
  std::pair<int, int> pointer_;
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
// what it writes on standard error is kept.
class Game {
 public:
  explicit Game(Compositor& compositor) : compositor_(compositor) {
    fs::copy(kProgramPath, folder_.path() / kProgramPath.filename());
    fs::copy(kSdlCuesPath, folder_.path() / kSdlCuesPath.filename());
    for (const auto& entry : fs::directory_iterator(kDataFolder))
      fs::copy(entry.path(), folder_.path() / entry.path().filename());
    const std::string program = (folder_.path() / kProgramPath.filename()).string();
    std::vector<std::string> environment = CurrentEnvironmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM", "SDL_AUDIODRIVER",
         "QT_SCALE_FACTOR", "QT_WAYLAND_DECORATION", "QT_WAYLAND_DISABLE_WINDOWDECORATION"});
    environment.insert(environment.end(), {std::string("WAYLAND_DISPLAY=") + kSocket,
                                           "XDG_RUNTIME_DIR=" + compositor.runtime().string(),
                                           "QT_QPA_PLATFORM=wayland", "SDL_AUDIODRIVER=dummy"});
    program_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", program,
                                 errors().string()},
        environment);
    client_ = waitForMainWindow();
  }

  fs::path errors() const { return folder_.path() / "stderr.txt"; }
  fs::path scoreFile() const { return folder_.path() / "SCORE.TXT"; }
  ChildProcess& program() { return *program_; }
  Rect client() const { return client_; }

  void expectRunning() {
    compositor_.expectRunning();
    if (const auto status = program_->exitStatus())
      throw std::runtime_error("the program " + DescribeWaitStatus(*status) +
                               "; it said: " + ReadFile(errors()));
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
                               "); the game said: " + ReadFile(errors()));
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
  bool showsAlone(const Alone& alone) const {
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
  Rect window() const {
    const auto area = shownWindow();
    if (!area) throw std::runtime_error("no window on the screen");
    return *area;
  }
  std::optional<Rect> shownWindow() const {
    compositor_.parkPointer();
    return compositor_.shownArea();
  }

  // Clicks top menu `top`, then its item `item` (separators not counted),
  // found on the screen by their text; over an item with a submenu, the
  // pointer rests there and the submenu's item `subitem` is clicked.
  void choose(int top, int item, std::optional<int> subitem = std::nullopt) {
    // A busy compositor may miss the first click, and mutter moves a window
    // it has just shown again once it is clicked: the window and its menu
    // bar are found again for every try.
    std::optional<Rect> popup;
    for (int attempt = 0; attempt < 3 && !popup; ++attempt) {
      const Picture bar = compositor_.stillScreen();
      if (const auto found = findClientIn(bar)) client_ = *found;
      std::vector<bool> dark(static_cast<size_t>(client_.width), false);
      for (int y = client_.y - Px(kMenuBar) + 2; y < client_.y - 2; ++y)
        for (int col = 0; col < client_.width; ++col)
          dark[col] = dark[col] || IsDark(bar.at(client_.x + col, y));
      const auto titles = Runs(dark, Px(8));
      if (static_cast<int>(titles.size()) <= top) throw std::runtime_error("menu bar not found");
      const int titleX = client_.x + (titles[top].first + titles[top].second) / 2;
      // The pointer is moved first: only the menu is new on the screen then.
      compositor_.movePointer(titleX, client_.y - Px(kMenuBar) / 2);
      const Picture before = compositor_.stillScreen();
      compositor_.click(titleX, client_.y - Px(kMenuBar) / 2);
      popup = waitForPopup(before);
    }
    if (!popup) throw std::runtime_error("the menu did not open");
    const std::pair<int, int> at = itemOf(*popup, item);
    if (!subitem) {
      clickItem(*popup, at);
      return;
    }
    const Picture open = compositor_.stillScreen();
    std::optional<Rect> submenu;
    for (int attempt = 0; attempt < 3 && !submenu; ++attempt) {
      compositor_.movePointer(at.first + Px(4) * attempt, at.second);
      // The submenu opens to the right of its item.
      submenu = waitForPopup(open, popup->x + popup->width - Px(4));
    }
    if (!submenu) throw std::runtime_error("the submenu did not open");
    clickItem(*submenu, itemOf(*submenu, *subitem));
  }

 private:
  // A busy compositor may miss the click on an item: it is clicked again
  // while its menu stays as it was. The pointer rests on it first, so that
  // only the click changes the menu.
  void clickItem(Rect menu, std::pair<int, int> at) {
    compositor_.movePointer(at.first, at.second);
    const std::vector<Rgb> open = PixelsOf(compositor_.stillScreen(), menu);
    for (int attempt = 0; attempt < 3; ++attempt) {
      compositor_.click(at.first, at.second);
      if (PollUntil(5s, [&] { return PixelsOf(compositor_.screen(), menu) != open; })) return;
    }
    throw std::runtime_error("the menu stayed open after three clicks on its item");
  }

  // What is new on the screen since `before`, right of `fromX`.
  std::optional<Rect> waitForPopup(const Picture& before, int fromX = 0) const {
    std::optional<Rect> popup;
    PollUntil(5s, [&] {
      std::this_thread::sleep_for(200ms);  // let it paint
      const Picture now = compositor_.screen();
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
        popup = Rect{left, top, right - left + 1, bottom - top + 1};
      return popup.has_value();
    });
    return popup;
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

  Compositor& compositor_;
  TemporaryFolder folder_;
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

std::optional<std::string> CompositorProblem() {
  try {
    Compositor compositor;
  } catch (const CompositorUnavailable& why) {
    return AskedRun() + " cannot start here: " + why.what();
  }
  return std::nullopt;
}

class Wayland : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::optional<std::string> problem = CompositorProblem();
    if (problem) GTEST_SKIP() << "skipped: " << *problem;
    compositor_.emplace();
    game_.emplace(*compositor_);
  }
  void TearDown() override {
    if (!game_) return;
    if (HasFailure()) {
      const std::string shot = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      SavePng(compositor_->screen(), "wayland." + AskedRun() + "." + shot + ".png");
    }
    EXPECT_EQ(WithoutQtsTextInputWarnings(ReadFile(game_->errors())), "")
        << "the game wrote on standard error";
  }

  // The knife is shown once the pointer rests at `at`.
  bool knifeAt(std::pair<int, int> at, const Knife& knife) {
    compositor_->movePointer(at.first, at.second);
    return PollUntil(10s, [&] {
      game_->expectRunning();
      return ShowsKnife(compositor_->screen(), compositor_->pointer(), knife);
    });
  }

  // A compositor may give a window the keyboard a moment after it shows it,
  // and a busy one later still: `key` is pressed again until `done` holds.
  template <class Done>
  bool pressUntil(KeySym key, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      PressKey(compositor_->x(), key);
      if (PollUntil(1500ms, [&] {
            game_->expectRunning();
            return done();
          }))
        return true;
    }
    return false;
  }

  // A busy compositor may miss a click on its title bar: it is clicked again
  // while the window stays (a busy game may take its time to end once it has
  // gone).
  void closeAndExpectCleanExit() {
    Rect window = game_->window();
    std::optional<int> status;
    for (int attempt = 0; attempt < 3 && !status; ++attempt) {
      if (const auto shown = game_->shownWindow()) {
        window = *shown;
        compositor_->click(window.x + window.width - Px(kCloseX), window.y + Px(kButtonY));
      }
      status = game_->program().waitForExit(10s);
    }
    ASSERT_TRUE(status) << "the close button of the window " << Described(window)
                        << " did not end the game";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
  }

  std::optional<Compositor> compositor_;
  std::optional<Game> game_;
};

TEST_F(Wayland, AWholeGameIsSavedAndTheKnifeStaysAfterF5) {
  const Knife up = KnifeFile("包丁1.cur");
  const Knife down = KnifeFile("包丁2.cur");
  const auto onBoard = game_->board(10, 40);
  ASSERT_TRUE(knifeAt(onBoard, up)) << "the knife does not show over the board";

  ASSERT_TRUE(pressUntil(XK_F5, [&] {
    return !ShowsKnife(compositor_->screen(), compositor_->pointer(), up);
  })) << "F5 showed no best-score list over the blocked board";
  // The main window takes no Return: pressed again, it closes nothing else.
  EXPECT_TRUE(pressUntil(XK_Return, [&] {
    return ShowsKnife(compositor_->screen(), compositor_->pointer(), up);
  })) << "the knife did not come back once the list closed";

  // The compositor gives the keyboard back to the window in its own time once
  // the list has gone: F2 is pressed until the game starts.
  const Picture idle = compositor_->screen();
  const Rect label{game_->client().x + Px(kLabelX), game_->client().y + Px(kLabelY),
                   Px(kLabelWidth), Px(kLabelHeight)};
  ASSERT_TRUE(pressUntil(XK_F2, [&] {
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
  // The main window takes no Escape: pressed again, it answers nothing else.
  ASSERT_TRUE(pressUntil(XK_Escape, [&] { return game_->showsAlone(alone); }))
      << "the question stayed";
  EXPECT_EQ(ReadFile(game_->scoreFile()), before);
  closeAndExpectCleanExit();
}

// The main window hides while help or About shows, and comes back.
TEST_F(Wayland, HelpAndAboutShowAndTheGameComesBack) {
  const Knife up = KnifeFile("包丁1.cur");
  ASSERT_TRUE(pressUntil(XK_F1, [&] { return !game_->findClient(); })) << "F1 left the main window";
  // A busy compositor may miss the click on the close button: it is clicked
  // again while the help window still stands where it stood.
  const Rect help = game_->window();
  bool back = false;
  for (int attempt = 0; attempt < 3 && !back; ++attempt) {
    compositor_->click(help.x + help.width - Px(kCloseX), help.y + Px(kButtonY));
    back = PollUntil(10s, [&] {
      game_->expectRunning();
      return game_->findClient().has_value();
    });
    if (!back && game_->shownWindow() != help) break;
  }
  ASSERT_TRUE(back) << "the help window " << Described(help) << " did not close";
  game_->waitForMainWindow();
  EXPECT_TRUE(knifeAt(game_->board(100, 40), up)) << "no knife after help";

  game_->choose(2, 1);  // About
  ASSERT_TRUE(PollUntil(10s, [&] { return !game_->findClient(); })) << "no About window";
  ASSERT_TRUE(pressUntil(XK_Return, [&] { return game_->findClient().has_value(); }))
      << "Return did not close the About window";
  game_->waitForMainWindow();
  EXPECT_TRUE(knifeAt(game_->board(100, 40), up)) << "no knife after About";
  closeAndExpectCleanExit();
}

// Qt's own title bar offers maximize and minimize on the fixed window: both
// leave it as it was, and the game runs on.
TEST_F(Wayland, NoTitleBarButtonEndsTheGame) {
  const Rect window = game_->window();
  compositor_->click(window.x + window.width - Px(kMaximizeX), window.y + Px(kButtonY));
  std::this_thread::sleep_for(1s);  // the compositor's answer, and the window's
  game_->expectRunning();
  ASSERT_TRUE(PollUntil(10s,
                        [&] {
                          game_->expectRunning();
                          const auto now = game_->shownWindow();
                          return now && now->width == window.width && now->height == window.height;
                        }))
      << "after maximize the window is " << Described(game_->window()) << ", was "
      << Described(window);

  const Rect normal = game_->window();
  compositor_->click(normal.x + normal.width - Px(kMinimizeX), normal.y + Px(kButtonY));
  std::this_thread::sleep_for(1s);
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
  ASSERT_TRUE(pressUntil(XK_F1, [&] { return !game_->findClient(); })) << "F1 left the main window";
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
  ASSERT_TRUE(pressUntil(XK_Return, [&] { return game_->findClient().has_value(); }))
      << "Return did not close the About window";
  game_->waitForMainWindow();
  closeAndExpectCleanExit();
}

// Once its window has left the screen the game ends within a second: nothing
// of the toolkit's teardown keeps it running. A busy compositor may miss the
// click: the close button is clicked again while the window stands.
TEST_F(Wayland, TheGameEndsAsItsWindowGoes) {
  std::optional<int> status;
  bool gone = false;
  for (int attempt = 0; attempt < 3 && !gone; ++attempt) {
    const Rect window = game_->window();
    compositor_->click(window.x + window.width - Px(kCloseX), window.y + Px(kButtonY));
    gone = PollUntil(10s, [&] {
      status = game_->program().exitStatus();
      return status || !game_->findClient();
    });
  }
  ASSERT_TRUE(gone) << "the close button did not take the window away";
  if (!status) status = game_->program().waitForExit(1s);
  ASSERT_TRUE(status) << "the game still runs a second after its window went";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
}

}  // namespace
