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
#include "compositor.h"
#include "game_on_screen.h"
#include "picture.h"
#include "png_file.h"
#include "poll_until.h"
#include "rules/score_file.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/whole_file.h"
#include "x_window.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kProgramPath = TESSAVOND_PROGRAM;
const fs::path kSdlCuesPath = TESSAVOND_SDL_CUES;
const fs::path kDataFolder = TESSAVOND_DATA_DIR;

// Client pixels of the status label and of the board's inside.
constexpr int kLabelX = 24, kLabelY = 240, kLabelWidth = 273, kLabelHeight = 25;
constexpr int kBoardInsideX = 25, kBoardInsideY = 113;
// The menu bar's height, above the client area.
constexpr int kMenuBar = 19;
// Qt's own title bar: its buttons' centres from the window's top-right corner.
constexpr int kButtonY = 14, kCloseX = 18, kMaximizeX = 41, kMinimizeX = 64;
// How long an input that reached its window has to show its effect.
constexpr auto kEffectTimeout = 15s;

std::string Described(Rect r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) +
         "," + std::to_string(r.y);
}

// TESSAVOND_TEST_COMPOSITOR names the compositor, and its output's scale
// when that is not 1: "weston", "weston_scale2".
std::string AskedRun() {
  const char* name = std::getenv("TESSAVOND_TEST_COMPOSITOR");
  return name ? name : "weston";
}
const CompositorRun& AskedCompositor() {
  static const CompositorRun run = ParseCompositorRun(AskedRun());
  return run;
}

// Logical pixels as the compositor draws them, in the output's pixels.
int Px(int logical) { return logical * AskedCompositor().scale; }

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
    std::vector<std::string> environment = compositor.clientEnvironment();
    environment.emplace_back("WAYLAND_DEBUG=client");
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
    return FindClientByStatusLabel(screen, Px(1));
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
      const auto title = MenuTitleCentre(bar, client_, Px(kMenuBar), top, Px(1));
      if (!title) throw std::runtime_error("menu bar not found");
      const std::pair<int, int> at = *title;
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
    const auto at = MenuItemCentre(compositor_.screen(), popup, item, Px(1));
    if (!at) throw std::runtime_error("menu item not found");
    return *at;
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
    if (const auto missing = MissingCompositor(AskedCompositor().compositor))
      GTEST_SKIP() << *missing;
    compositor_.emplace(AskedCompositor());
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
