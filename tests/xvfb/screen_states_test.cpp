// What the player sees after playing, changing vegetables and opening other
// windows, in pixels: the main window's whole face (menu bar, titles, board
// and status label) once a state is reached after others must be exactly
// the face of the same state reached fresh, made by another copy of the
// game in the same run. No picture is stored.
//
// TESSAVOND_TEST_SCREEN names where the game runs: "x11" (a private Xvfb,
// with the window manager TESSAVOND_TEST_WINDOW_MANAGER asks for), "x11_scale2"
// (QT_SCALE_FACTOR=2), "weston" or "weston_scale2" (a native Wayland client of
// weston nested in a private Xvfb, its output at that scale). The keys after
// a message box and during a game are tried on X11 alone, where nothing but
// the game gives a window the keyboard.

// GoogleTest and Qt first: Xlib's macros (None, Bool) would break their
// headers.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "compositor.h"
#include "game_on_screen.h"
#include "picture.h"
#include "png_file.h"
#include "poll_until.h"
#include "tests/support/temporary_folder.h"
#include "window_manager.h"
#include "x_connection.h"
#include "x_window.h"
#include "xvfb_server.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kProgramPath = TESSAVOND_PROGRAM;
const fs::path kSdlCuesPath = TESSAVOND_SDL_CUES;
const fs::path kDataFolder = TESSAVOND_DATA_DIR;

constexpr std::string_view kAppTitle = "Vorzen!!Tessavond";
// Client pixels, at scale 1.
constexpr int kClientWidth = 324, kClientHeight = 275;
constexpr int kBoardInsideX = 25, kBoardInsideY = 113;
constexpr int kLabelX = 24, kLabelY = 240, kLabelWidth = 273, kLabelHeight = 25;
constexpr Rgb kLabelBackground{69, 69, 69};
constexpr Rgb kMarkRed{255, 0, 0};
// A board row near the lower end of every cut mark.
constexpr int kMarkFoot = 76;
constexpr int kVegetables = 3;
// Qt's menu bar on Wayland, above the client area.
constexpr int kWaylandMenuBar = 19;

std::string AskedScreen() {
  const char* name = std::getenv("TESSAVOND_TEST_SCREEN");
  return name ? name : "x11";
}
bool OnWayland() { return AskedScreen().rfind("weston", 0) == 0; }
int AskedScale() { return AskedScreen().ends_with("_scale2") ? 2 : 1; }
int Px(int logical) { return logical * AskedScale(); }

// The program and its data in a folder of its own.
fs::path CopyProgram(const fs::path& folder) {
  fs::copy(kProgramPath, folder / kProgramPath.filename());
  fs::copy(kSdlCuesPath, folder / kSdlCuesPath.filename());
  for (const auto& entry : fs::directory_iterator(kDataFolder))
    fs::copy(entry.path(), folder / entry.path().filename());
  return folder / kProgramPath.filename();
}

// Presses `key` with Alt held, as a player presses Alt+F4.
void PressWithAlt(Display* display, KeySym key) {
  const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
  const KeyCode code = XKeysymToKeycode(display, key);
  XTestFakeKeyEvent(display, alt, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XTestFakeKeyEvent(display, alt, False, CurrentTime);
  XSync(display, False);
}

// A display with one copy of the game at a time on it, as the test reaches
// them: the main window's face, the keyboard and the pointer.
class Screen {
 public:
  virtual ~Screen() = default;
  // Ends the copy running, if any, and starts a fresh one.
  virtual void startGame() = 0;
  // The main window's menu bar and client area; nothing while it is hidden.
  virtual std::optional<Picture> face() = 0;
  virtual void press(KeySym key) = 0;
  // At board pixels, counted from the board's inside.
  virtual void clickBoard(int bx, int by) = 0;
  virtual void moveOnBoard(int bx, int by) = 0;
  // Out of every window's way.
  virtual void parkPointer() = 0;
  // Closes the one secondary window shown, as a player does.
  virtual void closeSecondaryWindow() = 0;
  // The client area's top in the face.
  virtual int menuHeight() = 0;
  // Whether a message box is shown beside the main window.
  virtual bool messageBoxShown() = 0;
  // Waits until the window just shown over or instead of the main window
  // has the keyboard, as a player waits to see it before pressing a key.
  virtual void waitForKeyboardOnTop() = 0;
  // All the display shows, for the picture of a failure.
  virtual Picture wholeScreen() = 0;
  // The menu item reached by `path`: the top menu's index, then the item's
  // in each menu opened, separators not counted.
  virtual void choose(const std::vector<int>& path) = 0;
};

// -- X11 -------------------------------------------------------------------

class XScreen final : public Screen {
 public:
  XScreen() : server_(Px(1024), Px(768), 24), x_(server_.display()) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    windowManager_ = StartAskedWindowManager(x(), home_.path().string());
  }

  Display* x() const { return x_.get(); }
  Window window() const { return window_; }

  void startGame() override {
    program_.reset();
    if (!PollUntil(10s, [&] { return ViewableWindows(x(), kAppTitle).empty(); }))
      throw std::runtime_error("the window of the copy before stayed");
    folder_.emplace();
    const fs::path program = CopyProgram(folder_->path());
    std::vector<std::string> environment = CurrentEnvironmentWithout(
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SDL_AUDIODRIVER", "QT_SCALE_FACTOR"});
    environment.insert(environment.end(),
                       {"DISPLAY=" + server_.display(), "QT_QPA_PLATFORM=xcb",
                        "SDL_AUDIODRIVER=dummy", "QT_SCALE_FACTOR=" + std::to_string(Px(1))});
    program_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{program.string()}, environment);
    // A window manager maps the window again as it frames it: it is found
    // again until its face has been painted.
    if (!PollUntil(60s, [&] {
          expectRunning();
          window_ = FindViewableWindow(x(), kAppTitle).value_or(0);
          const auto shown = window_ ? face() : std::nullopt;
          return shown && isIdle(*shown, menuHeight());
        }))
      throw std::runtime_error("no game window within 60 s");
  }

  // The window keeps its id when a window manager frames it, and a message
  // box bears the same title: the window found at the start is the one read.
  std::optional<Picture> face() override {
    expectRunning();
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x(), window_, &attributes) || attributes.map_state != IsViewable)
      return std::nullopt;
    try {
      return Grab(x(), window_);
    } catch (const std::runtime_error&) {
      return std::nullopt;  // it went while it was read
    }
  }

  void press(KeySym key) override {
    PressKey(x(), key);
    std::this_thread::sleep_for(150ms);
  }
  void clickBoard(int bx, int by) override {
    const auto [sx, sy] = boardPoint(bx, by);
    Click(x(), sx, sy);
  }
  void moveOnBoard(int bx, int by) override {
    const auto [sx, sy] = boardPoint(bx, by);
    MovePointer(x(), sx, sy);
  }
  void parkPointer() override { MovePointer(x(), Px(1024) - 1, Px(768) - 1); }

  void closeSecondaryWindow() override {
    for (const char* title : {"Help", "About"}) {
      if (const auto found = FindViewableWindow(x(), title)) {
        RequestClose(x(), *found);
        return;
      }
    }
    throw std::runtime_error("no secondary window to close");
  }

  bool messageBoxShown() override { return ViewableWindows(x(), kAppTitle).size() == 2; }

  // A message box bears the main window's title.
  void waitForKeyboardOnTop() override {
    auto onTop = [&](Window focus) {
      std::vector<Window> shown = ViewableWindows(x(), kAppTitle);
      for (const char* title : {"Help", "About"})
        if (const auto found = FindViewableWindow(x(), title)) shown.push_back(*found);
      return focus != window_ && std::find(shown.begin(), shown.end(), focus) != shown.end();
    };
    if (!PollUntil(10s, [&] {
          Window focus = 0;
          int revert = 0;
          XGetInputFocus(x(), &focus, &revert);
          return onTop(focus);
        }))
      throw std::runtime_error("the window shown did not get the keyboard within 10 s");
  }

  int menuHeight() override { return ScreenGeometry(x(), window_).height - Px(kClientHeight); }
  Picture wholeScreen() override { return Grab(x(), DefaultRootWindow(x())); }

  // With the keyboard, as a player without a mouse does: Alt lights the
  // first title, Down opens its menu on its first item, Right opens a
  // submenu.
  void choose(const std::vector<int>& path) override {
    press(XK_Alt_L);
    for (int i = 0; i < path[0]; ++i) press(XK_Right);
    press(XK_Down);
    for (size_t level = 1; level < path.size(); ++level) {
      if (level > 1) press(XK_Right);
      for (int i = 0; i < path[level]; ++i) press(XK_Down);
    }
    press(XK_Return);
  }

  void expectRunning() {
    if (const auto status = program_ ? program_->exitStatus() : std::nullopt)
      throw std::runtime_error("the program " + DescribeWaitStatus(*status));
  }

  static bool isIdle(const Picture& face, int menu) {
    const int labelTop = menu + Px(kLabelY);
    return face.height >= labelTop + Px(kLabelHeight) &&
           face.at(Px(kLabelX) + 1, labelTop + 1) == kLabelBackground;
  }

 private:
  std::pair<int, int> boardPoint(int bx, int by) {
    const Rect at = ScreenGeometry(x(), window_);
    return {at.x + Px(kBoardInsideX + bx), at.y + menuHeight() + Px(kBoardInsideY + by)};
  }

  TemporaryFolder home_;
  XvfbServer server_;
  XConnection x_;
  std::unique_ptr<RunningWindowManager> windowManager_;
  std::optional<TemporaryFolder> folder_;
  std::unique_ptr<ChildProcess> program_;
  Window window_ = 0;
};

// -- Wayland ------------------------------------------------------------------

// weston, its output in its own X server, the game a native Wayland client
// of it. The program cannot be asked where its window is: it is found on the
// screen by its status label.
class WestonScreen final : public Screen {
 public:
  WestonScreen() : weston_({"weston", AskedScale()}) {}

  Display* x() const { return weston_.x(); }

  void startGame() override {
    program_.reset();
    folder_.emplace();
    const fs::path program = CopyProgram(folder_->path());
    program_ = std::make_unique<ChildProcess>(std::vector<std::string>{program.string()},
                                              weston_.clientEnvironment());
    if (!PollUntil(60s, [&] {
          expectRunning();
          return face().has_value();
        }))
      throw std::runtime_error("no game window within 60 s");
    giveKeyboard();
  }

  std::optional<Picture> face() override {
    expectRunning();
    const Picture screen = weston_.screen();
    const auto client = FindClientByStatusLabel(screen, Px(1));
    if (!client) return std::nullopt;
    const int top = client->y - Px(kWaylandMenuBar);
    Picture face{Px(kClientWidth), Px(kWaylandMenuBar + kClientHeight), {}};
    face.pixels = PixelsOf(screen, {client->x, top, face.width, face.height});
    client_ = *client;
    return face;
  }

  void press(KeySym key) override {
    PressKey(x(), key);
    std::this_thread::sleep_for(200ms);
  }
  void clickBoard(int bx, int by) override {
    moveOnBoard(bx, by);
    click();
  }
  void moveOnBoard(int bx, int by) override {
    movePointer(client_.x + Px(kBoardInsideX + bx), client_.y + Px(kBoardInsideY + by));
  }
  void parkPointer() override {
    weston_.parkPointer();
    std::this_thread::sleep_for(100ms);
  }

  // With the platform's close key: the compositor gives the window shown
  // the keyboard in its own time, so it is pressed again until the main
  // window is back.
  void closeSecondaryWindow() override {
    for (int attempt = 0; attempt < 5; ++attempt) {
      PressWithAlt(x(), XK_F4);
      if (PollUntil(3s, [&] { return face().has_value(); })) return;
    }
  }

  int menuHeight() override { return Px(kWaylandMenuBar); }
  Picture wholeScreen() override { return weston_.screen(); }

  // With the pointer: Qt's Wayland client does not take Alt alone for the
  // menu bar. Each menu is found as what is new on the screen.
  void choose(const std::vector<int>& path) override {
    const auto title = MenuTitleCentre(wholeScreen(), client_, Px(kWaylandMenuBar), path[0], Px(1));
    if (!title) throw std::runtime_error("menu bar not found");
    movePointer(title->first, title->second);
    Picture before = wholeScreen();
    click();
    std::optional<Rect> menu = newArea(before, 0, client_.y - Px(2));
    for (size_t level = 1; level < path.size(); ++level) {
      if (!menu) throw std::runtime_error("the menu did not open");
      const auto at = MenuItemCentre(wholeScreen(), *menu, path[level], Px(1));
      if (!at) throw std::runtime_error("menu item not found");
      if (level + 1 == path.size()) {
        movePointer(at->first, at->second);
        click();
        break;
      }
      // Onto an item with a submenu in small steps, as a hand moves: Qt 6.8
      // takes a pointer that enters the menu on the item and stays there for
      // no move, and opens no submenu.
      weston_.glidePointer(at->first, at->second);
      std::this_thread::sleep_for(100ms);
      // A submenu opens to the right of its item once the pointer rests.
      before = wholeScreen();
      menu = newArea(before, menu->x + menu->width - Px(2), 0);
    }
    parkPointer();
  }

  // weston puts a box anywhere: it is whatever differs from the desktop
  // outside the main window and its title bar, below the panel and away from
  // the parked pointer.
  bool messageBoxShown() override {
    const Picture screen = wholeScreen();
    const Picture& desktop = weston_.desktop();
    const Rect main{client_.x - Px(8), client_.y - Px(kWaylandMenuBar + 40), client_.width + Px(16),
                    client_.height + Px(kWaylandMenuBar + 48)};
    int differing = 0;
    for (int y = weston_.panelHeight(); y < screen.height - Px(48); ++y) {
      for (int col = 0; col < screen.width; ++col) {
        const bool inMain =
            col >= main.x && col < main.x + main.width && y >= main.y && y < main.y + main.height;
        if (!inMain && screen.at(col, y) != desktop.at(col, y)) ++differing;
      }
    }
    return differing > Px(40) * Px(20);
  }

  // weston gives a window shown the keyboard in its own time and tells the
  // test nothing of it: it is given a player's moment.
  void waitForKeyboardOnTop() override { std::this_thread::sleep_for(500ms); }

  // weston gives the keyboard to the window clicked: the board, where a
  // click out of a game does nothing.
  void giveKeyboard() {
    clickBoard(-10, -10);
    parkPointer();
  }

 private:
  void expectRunning() {
    weston_.expectRunning();
    if (const auto status = program_ ? program_->exitStatus() : std::nullopt)
      throw std::runtime_error("the program " + DescribeWaitStatus(*status));
  }

  void movePointer(int px, int py) {
    weston_.movePointer(px, py);
    std::this_thread::sleep_for(100ms);
  }
  void click() { weston_.click(weston_.pointer().first, weston_.pointer().second); }

  // What is new on the screen since `before`, right of `fromX` and below
  // `fromY`, once painted.
  std::optional<Rect> newArea(const Picture& before, int fromX, int fromY) {
    std::optional<Rect> area;
    PollUntil(5s, [&] {
      std::this_thread::sleep_for(200ms);
      // A menu half drawn would give its items' places wrong.
      const Picture now = weston_.stillScreen();
      int left = now.width, top = now.height, right = -1, bottom = -1;
      for (int y = std::max(fromY, 0); y < now.height; ++y) {
        for (int col = fromX; col < now.width; ++col) {
          if (now.at(col, y) == before.at(col, y)) continue;
          left = std::min(left, col);
          right = std::max(right, col);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
      if (right - left > Px(40) && bottom - top > Px(15))
        area = Rect{left, top, right - left + 1, bottom - top + 1};
      return area.has_value();
    });
    return area;
  }

  Compositor weston_;
  std::optional<TemporaryFolder> folder_;
  std::unique_ptr<ChildProcess> program_;
  Rect client_;
};

std::unique_ptr<Screen> MakeScreen() {
  if (OnWayland()) return std::make_unique<WestonScreen>();
  return std::make_unique<XScreen>();
}

// Nothing where what the screen asked for needs is installed; otherwise the
// reason to skip. One that is installed and does not start fails the test.
std::optional<std::string> MissingScreen() {
  auto missing = OnWayland() ? MissingCompositor("weston") : MissingProgram({"Xvfb"});
  return missing ? missing : MissingWindowManager();
}

// -- The states -------------------------------------------------------------

// Where two faces differ: how many pixels, and the rectangle holding them.
struct Difference {
  int pixels = 0;
  Rect box;
};

std::optional<Difference> Compare(const Picture& seen, const Picture& fresh) {
  if (seen.width != fresh.width || seen.height != fresh.height)
    return Difference{-1, {0, 0, seen.width, seen.height}};
  Difference difference;
  int left = seen.width, top = seen.height, right = -1, bottom = -1;
  for (int y = 0; y < seen.height; ++y) {
    for (int col = 0; col < seen.width; ++col) {
      if (seen.at(col, y) == fresh.at(col, y)) continue;
      ++difference.pixels;
      left = std::min(left, col);
      right = std::max(right, col);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (difference.pixels == 0) return std::nullopt;
  difference.box = {left, top, right - left + 1, bottom - top + 1};
  return difference;
}

class ScreenStates : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const auto missing = MissingScreen()) GTEST_SKIP() << *missing;
    screen_ = MakeScreen();
  }
  void TearDown() override {
    if (!screen_ || !HasFailure()) return;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    SavePng(screen_->wholeScreen(), "screen_states." + AskedScreen() + "." + test + ".png");
  }

  // The face once it has stayed the same for 0.6 s: what the player looks at.
  Picture stillFace() {
    std::optional<Picture> last;
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
      auto now = screen_->face();
      if (!now || !last || now->pixels != last->pixels) {
        since = std::chrono::steady_clock::now();
        last = std::move(now);
      } else if (std::chrono::steady_clock::now() - since >= 600ms) {
        return *last;
      }
    }
    throw std::runtime_error("the main window's face did not stand still within 20 s");
  }

  // A fresh copy's face, the vegetable of menu index `vegetable` chosen.
  Picture freshFace(int vegetable) {
    screen_->startGame();
    screen_->parkPointer();
    if (vegetable != 0) chooseVegetable(vegetable, stillFace());
    return stillFace();
  }

  // On a busy machine a path through weston's menus now and then ends with no
  // menu open and no box: it is taken once more, and noted.
  void askTheResetQuestion() {
    const auto asked = [&] { return screen_->messageBoxShown(); };
    screen_->choose({0, 1, 1});
    if (PollUntil(10s, asked)) return;
    NoteRetry("ゲーム, ハイスコア, ハイスコア初期化: chosen again, as no question came");
    screen_->choose({0, 1, 1});
    ASSERT_TRUE(PollUntil(10s, asked)) << "no reset question was asked";
  }

  // Through the menu 対象物; the face then changes from `before`.
  void chooseVegetable(int vegetable, const Picture& before) {
    screen_->choose({1, vegetable});
    ASSERT_TRUE(PollUntil(10s,
                          [&] {
                            const auto now = screen_->face();
                            return now && now->pixels != before.pixels;
                          }))
        << "choosing vegetable " << vegetable << " changed nothing on the screen";
  }

  // Waits for the game to be back at its start, as `fresh` shows it.
  void waitForTheStart(const Picture& fresh, std::chrono::seconds within) {
    const int menu = screen_->menuHeight();
    const Rect label{Px(kLabelX), menu + Px(kLabelY), Px(kLabelWidth), Px(kLabelHeight)};
    ASSERT_TRUE(PollUntil(within,
                          [&] {
                            const auto now = screen_->face();
                            return now && PixelsOf(*now, label) == PixelsOf(fresh, label);
                          }))
        << "the game did not come back to its start within " << within.count() << " s";
  }

  // Compares the face now with the fresh one; pictures of both are kept
  // where they differ.
  void expectLikeFresh(const Picture& fresh, const std::string& state) {
    const Picture seen = stillFace();
    const auto difference = Compare(seen, fresh);
    if (!difference) return;
    const std::string name = "screen_states." + AskedScreen() + "." + state;
    SavePng(seen, name + ".seen.png");
    SavePng(fresh, name + ".fresh.png");
    ADD_FAILURE() << state << ": " << difference->pixels
                  << " pixels differ from the fresh face, in " << difference->box.width << "x"
                  << difference->box.height << " at " << difference->box.x << ","
                  << difference->box.y << " (" << name << ".seen.png, .fresh.png)";
  }

  // Starts a game and waits until its knife cuts: a press during the
  // countdown does nothing, the first one after GO!! leaves a red mark.
  void startCutting(int bx, int by) {
    screen_->press(XK_F2);
    ASSERT_TRUE(PollUntil(20s, [&] {
      screen_->clickBoard(bx, by);
      std::this_thread::sleep_for(150ms);
      const auto now = screen_->face();
      // Below the pointer: a compositor draws the knife into the screen.
      return now && now->at(Px(kBoardInsideX + bx),
                            screen_->menuHeight() + Px(kBoardInsideY + kMarkFoot)) == kMarkRed;
    })) << "no cut was made";
  }

  std::unique_ptr<Screen> screen_;
};

// Cut marks, a score, and the reset: the board shows no mark of the game.
TEST_F(ScreenStates, AfterAScoredGameTheBoardIsAsFresh) {
  const Picture fresh = freshFace(0);
  ASSERT_NO_FATAL_FAILURE(startCutting(50, 44));
  for (const int x : {80, 110, 140, 170}) {
    screen_->clickBoard(x, 44);
    std::this_thread::sleep_for(100ms);
  }
  screen_->moveOnBoard(240, 44);
  screen_->parkPointer();
  ASSERT_NO_FATAL_FAILURE(waitForTheStart(fresh, 30s));
  expectLikeFresh(fresh, "after_a_scored_game");
}

// Marks, 20 seconds without reaching the goal, and the reset.
TEST_F(ScreenStates, AfterATimedOutGameTheBoardIsAsFresh) {
  const Picture fresh = freshFace(0);
  ASSERT_NO_FATAL_FAILURE(startCutting(60, 44));
  screen_->clickBoard(120, 44);
  // A move short of the goal line lifts the knife: the reset then changes
  // nothing but the board and the label.
  screen_->moveOnBoard(150, 44);
  screen_->parkPointer();
  ASSERT_NO_FATAL_FAILURE(waitForTheStart(fresh, 45s));
  expectLikeFresh(fresh, "after_a_timed_out_game");
}

// Every vegetable after every other, and back to the first: each as a fresh
// copy shows it chosen.
TEST_F(ScreenStates, EachVegetableAfterEveryOtherIsAsFresh) {
  std::vector<Picture> fresh;
  fresh.reserve(kVegetables);
  for (int vegetable = 0; vegetable < kVegetables; ++vegetable)
    fresh.push_back(freshFace(vegetable));
  screen_->startGame();
  screen_->parkPointer();
  int shown = 0;
  for (const int next : {1, 2, 0, 2, 1, 0}) {
    ASSERT_NO_FATAL_FAILURE(chooseVegetable(next, stillFace()));
    expectLikeFresh(fresh[static_cast<size_t>(next)],
                    "vegetable_" + std::to_string(shown) + "_then_" + std::to_string(next));
    shown = next;
  }
}

// The help window and the About window each take the main window's place and
// give it back; each message box covers it and goes.
TEST_F(ScreenStates, AfterEachWindowThatCoveredItTheFaceIsAsFresh) {
  const Picture fresh = freshFace(0);
  auto hidden = [&] { return !screen_->face(); };
  auto back = [&] { return screen_->face().has_value(); };

  screen_->press(XK_F1);
  ASSERT_TRUE(PollUntil(10s, hidden)) << "F1 showed no help window";
  screen_->waitForKeyboardOnTop();
  screen_->closeSecondaryWindow();
  ASSERT_TRUE(PollUntil(10s, back)) << "the help window did not close";
  if (OnWayland()) dynamic_cast<WestonScreen&>(*screen_).giveKeyboard();
  expectLikeFresh(fresh, "after_the_help_window");

  // 説明, その他: the About window, closed by its OK.
  screen_->choose({2, 1});
  ASSERT_TRUE(PollUntil(10s, hidden)) << "no About window";
  screen_->waitForKeyboardOnTop();
  screen_->press(XK_Return);
  ASSERT_TRUE(PollUntil(10s, back)) << "OK did not close the About window";
  if (OnWayland()) dynamic_cast<WestonScreen&>(*screen_).giveKeyboard();
  expectLikeFresh(fresh, "after_the_about_window");

  // The best-score list over the window, closed by its OK.
  screen_->press(XK_F5);
  ASSERT_TRUE(PollUntil(10s, [&] { return screen_->messageBoxShown(); }))
      << "F5 showed no best-score list";
  screen_->waitForKeyboardOnTop();
  screen_->press(XK_Return);
  ASSERT_TRUE(PollUntil(10s, [&] { return !screen_->messageBoxShown(); }))
      << "Return did not close the best-score list";
  expectLikeFresh(fresh, "after_the_best_score_list");

  // ゲーム, ハイスコア, ハイスコア初期化: the question, answered no and then yes.
  for (const KeySym answer : {XK_Escape, XK_Return}) {
    ASSERT_NO_FATAL_FAILURE(askTheResetQuestion());
    screen_->waitForKeyboardOnTop();
    screen_->press(answer);
    ASSERT_TRUE(PollUntil(10s, [&] { return !screen_->messageBoxShown(); }))
        << "the reset question stayed";
    expectLikeFresh(fresh, answer == XK_Escape ? "after_the_reset_question_no"
                                               : "after_the_reset_question_yes");
  }
}

// -- The keyboard, on X11 ------------------------------------------------------

class Keyboard : public ScreenStates {
 protected:
  void SetUp() override {
    ScreenStates::SetUp();
    if (!IsSkipped() && OnWayland())
      GTEST_SKIP() << "skipped: a compositor gives the keyboard in its own time";
  }
  XScreen& x11() { return dynamic_cast<XScreen&>(*screen_); }
};

// A menu opened: a mapped window that no window manager handles, new since
// `before`.
bool MenuOpened(Display* display, const std::vector<Window>& before) {
  return PollUntil(3s, [&] {
    for (const Window popup : PopupWindows(display))
      if (std::find(before.begin(), before.end(), popup) == before.end()) return true;
    return false;
  });
}

// Alt during a game, where every menu is grey, lights none of them; once the
// game is over the first Alt and Down open ゲーム.
TEST_F(Keyboard, AltDuringAGameLightsNoMenuAndOpensOneAfterIt) {
  const Picture fresh = freshFace(0);
  ASSERT_NO_FATAL_FAILURE(startCutting(50, 44));
  const int menu = screen_->menuHeight();
  const Rect bar{0, 0, fresh.width, menu};
  // The status label ticks while cutting: only the bar is looked at.
  const auto playing = screen_->face();
  ASSERT_TRUE(playing);
  screen_->press(XK_Alt_L);
  std::this_thread::sleep_for(500ms);
  const auto after = screen_->face();
  ASSERT_TRUE(after);
  EXPECT_EQ(PixelsOf(*after, bar), PixelsOf(*playing, bar)) << "Alt lit a grey menu";
  screen_->moveOnBoard(240, 44);
  screen_->parkPointer();
  ASSERT_NO_FATAL_FAILURE(waitForTheStart(fresh, 30s));
  expectLikeFresh(fresh, "after_alt_during_a_game");

  const std::vector<Window> before = PopupWindows(x11().x());
  screen_->press(XK_Alt_L);
  screen_->press(XK_Down);
  EXPECT_TRUE(MenuOpened(x11().x(), before))
      << "the first Alt and Down after the game opened no menu";
}

// Once a message box has closed, the main window hears its keys again (F1
// opens help), and Alt+F4 closes the help window where no window manager
// takes it.
TEST_F(Keyboard, TheMainWindowHearsItsKeysAfterAMessageBoxAndAltF4ClosesHelp) {
  const Picture fresh = freshFace(0);
  screen_->press(XK_F5);
  ASSERT_TRUE(PollUntil(10s, [&] { return screen_->messageBoxShown(); }))
      << "F5 showed no best-score list";
  screen_->waitForKeyboardOnTop();
  screen_->press(XK_Return);
  ASSERT_TRUE(PollUntil(10s, [&] { return !screen_->messageBoxShown(); }))
      << "Return did not close the list";
  screen_->press(XK_F1);
  ASSERT_TRUE(PollUntil(10s, [&] { return FindViewableWindow(x11().x(), "Help").has_value(); }))
      << "F1 after the message box opened no help window";
  screen_->waitForKeyboardOnTop();
  PressWithAlt(x11().x(), XK_F4);
  EXPECT_TRUE(PollUntil(10s, [&] {
    return !FindViewableWindow(x11().x(), "Help") && screen_->face().has_value();
  })) << "Alt+F4 did not close the help window";
}

}  // namespace
