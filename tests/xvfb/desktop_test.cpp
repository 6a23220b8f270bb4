// The built game in a private X server, as a player meets it: with or
// without a window manager (TESSAVOND_TEST_WINDOW_MANAGER=openbox), at
// device pixel ratios 1, 1.5 and 2, driven through XTest and read back
// from the server itself.
//

// GoogleTest and Qt first: Xlib's macros (None, Bool) would break their
// headers.
#include <gtest/gtest.h>

#include "sound/cue_synth.h"
#include "sound/pulse_cues_module.h"
#include "sound_bursts.h"
#include "sound_server.h"
#include "tests/unit/test_support.h"

#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "forms/cursor_image.h"
#include "forms/program.h"
#include "picture.h"
#include "poll_until.h"
#include "rules/score_file.h"
#include "rules/scoring.h"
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
const fs::path kPulseCuesPath = TESSAVOND_PULSE_CUES;
const fs::path kDataFolder = TESSAVOND_DATA_DIR;

constexpr std::string_view kAppTitle = "Vorzen!!Tessavond";
constexpr int kClientHeight = 275;
constexpr int kBoardInsideX = 25, kBoardInsideY = 113;  // client pixels

// The names of `variables` ("NAME=value").
std::vector<std::string> NamesOf(const std::vector<std::string>& variables) {
  std::vector<std::string> names;
  names.reserve(variables.size());
  for (const std::string& variable : variables)
    names.push_back(variable.substr(0, variable.find('=')));
  return names;
}

struct CursorImage {
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<std::uint32_t> argb;  // premultiplied, as the server keeps it
};

CursorImage ServerCursor(Display* display) {
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) throw std::runtime_error("the server gave no cursor image");
  CursorImage cursor{image->width, image->height, image->xhot, image->yhot, {}};
  for (int i = 0; i < image->width * image->height; ++i) {
    cursor.argb.push_back(static_cast<std::uint32_t>(image->pixels[i]));
  }
  XFree(image);
  return cursor;
}

// A knife file as the game reads it.
struct KnifePicture {
  int width, height, hotX, hotY;
  QImage image;
};

KnifePicture KnifeFile(const char* name) {
  const std::string bytes = ReadFile(kDataFolder / forms::PathFromUtf8(name));
  const auto picture = forms::DecodeCursorFile(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!picture) throw std::runtime_error(std::string("cannot read ") + name);
  return {picture->image.width(), picture->image.height(), picture->hotSpot.x(),
          picture->hotSpot.y(), picture->image};
}

// The knife's alpha, each picture pixel a square of `factor` device pixels.
std::vector<std::uint8_t> EnlargedAlpha(const KnifePicture& picture, int factor) {
  std::vector<std::uint8_t> alpha;
  for (int y = 0; y < picture.height * factor; ++y) {
    for (int x = 0; x < picture.width * factor; ++x) {
      alpha.push_back(
          static_cast<std::uint8_t>(qAlpha(picture.image.pixel(x / factor, y / factor))));
    }
  }
  return alpha;
}

std::vector<std::uint8_t> AlphaOf(const CursorImage& cursor) {
  std::vector<std::uint8_t> alpha;
  for (const std::uint32_t pixel : cursor.argb) alpha.push_back(pixel >> 24);
  return alpha;
}

// A private X server (with the window manager asked for) and the game in a
// program folder of its own, its window found.
class Desktop {
 public:
  // `extra` variables for the program, which runs as `user` when one is given,
  // from a SCORE.TXT of `scores` when they are given, and from a folder that
  // lacks the module `withoutModule` when one is named.
  Desktop(double ratio, int screenWidth, int screenHeight, std::vector<std::string> extra = {},
          const UnprivilegedRun* user = nullptr, const std::string& scores = {},
          const fs::path& withoutModule = {})
      : ratio_(ratio), server_(screenWidth, screenHeight, 24), x_(server_.display()) {
    // A window that goes while it is read is looked at again, not fatal.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    windowManager_ = StartAskedWindowManager(x(), folder_.path().string());
    fs::copy(kProgramPath, folder_.path() / kProgramPath.filename());
    for (const fs::path& module : {kSdlCuesPath, kPulseCuesPath}) {
      if (module != withoutModule) fs::copy(module, folder_.path() / module.filename());
    }
    for (const auto& entry : fs::directory_iterator(kDataFolder)) {
      fs::copy(entry.path(), folder_.path() / entry.path().filename());
    }
    if (!scores.empty()) WriteFile(scoreFile(), scores);
    std::ostringstream factor;
    factor << "QT_SCALE_FACTOR=" << ratio;
    extra.insert(extra.begin(), {"DISPLAY=" + server_.display(), "QT_QPA_PLATFORM=xcb",
                                 "SDL_AUDIODRIVER=dummy", factor.str()});
    std::vector<std::string> names = NamesOf(extra);
    names.emplace_back("WAYLAND_DISPLAY");
    std::vector<std::string> environment = CurrentEnvironmentWithout(names);
    // A later variable of a name replaces an earlier one: `extra` may choose
    // another audio driver.
    for (const std::string& variable : extra) {
      std::erase_if(environment, [&](const std::string& kept) {
        return NamesOf({kept}) == NamesOf({variable});
      });
      environment.push_back(variable);
    }
    std::vector<std::string> command{(folder_.path() / kProgramPath.filename()).string()};
    if (user) {
      user->giveAway(folder_.path());
      command = user->command(command);
      environment = user->environment(environment);
    }
    program_ = std::make_unique<ChildProcess>(command, environment);
    // Generous: a machine running every test at once can take long to start
    // a program under a window manager.
    if (!PollUntil(60s, [&] {
          expectRunning();
          window_ = FindViewableWindow(x(), kAppTitle).value_or(0);
          return window_ != 0;
        }))
      throw std::runtime_error("no game window within 60 s");
    waitForMenuBar();
  }

  Display* x() const { return x_.get(); }
  Window window() const { return window_; }
  ChildProcess& program() { return *program_; }
  fs::path folder() const { return folder_.path(); }
  fs::path scoreFile() const { return folder_.path() / "SCORE.TXT"; }
  Rect placement() const { return ScreenGeometry(x(), window_); }
  int menuHeight() const {
    return placement().height - static_cast<int>(std::lround(kClientHeight * ratio_));
  }
  // The screen pixel of a device pixel counted from the board's inside.
  std::pair<int, int> boardDevice(int dx, int dy) const {
    const Rect at = placement();
    return {at.x + static_cast<int>(std::lround(kBoardInsideX * ratio_)) + dx,
            at.y + menuHeight() + static_cast<int>(std::lround(kBoardInsideY * ratio_)) + dy};
  }
  std::pair<int, int> board(double bx, double by) const {
    return boardDevice(static_cast<int>(std::lround(bx * ratio_)),
                       static_cast<int>(std::lround(by * ratio_)));
  }

  void expectRunning() {
    if (const auto status = program_->exitStatus())
      throw std::runtime_error("the program " + DescribeWaitStatus(*status));
  }

  // Clicks top menu `top`, then its item `item` (separators not counted),
  // found on the screen by their text.
  void choose(int top, int item) {
    // A window manager keeps mapped unmanaged windows of its own (openbox
    // its check window off the screen): the menu is the one that is new.
    const std::vector<Window> before = PopupWindows(x());
    std::optional<Window> popup;
    auto opened = [&] {
      for (const Window window : PopupWindows(x()))
        if (std::find(before.begin(), before.end(), window) == before.end()) popup = window;
      return popup.has_value();
    };
    // A click that reached the title must open its menu; one given while
    // another window stood under the pointer, while a window manager had not
    // yet made the game's window its active one (it may still be framing it),
    // while the window moved (the game centres its frame once the window
    // manager tells it), or beside the title (the bar was read before the
    // window had painted it again, a window over it having just gone) is
    // given again, at most five times, and noted.
    for (int attempt = 0; attempt < 5 && !popup; ++attempt) {
      const Rect at = placement();
      const auto [titleLeft, titleRight] = menuTitle(at, top);
      const int titleX = at.x + (titleLeft + titleRight) / 2;
      if (!PollUntil(10s, [&] {
            return ShownOnScreen(x(), window_, {0, 0, at.width, menuHeight()});
          }))
        throw std::runtime_error(
            "the menu bar does not show on the screen as the window paints it");
      MovePointer(x(), titleX, at.y + menuHeight() / 2);
      const std::vector<long> active =
          LongsProperty(x(), DefaultRootWindow(x()), "_NET_ACTIVE_WINDOW");
      const bool reaches = PointerOver(x(), window_) &&
                           (!windowManager_ || (!active.empty() && Window(active[0]) == window_));
      Click(x(), titleX, at.y + menuHeight() / 2);
      const bool stood = placement() == at;
      if (PollUntil(reaches && stood ? 10s : 2s, opened)) break;
      const auto [left, right] = menuTitle(at, top);
      const bool onTitle = left <= titleX - at.x && titleX - at.x <= right;
      if (reaches && stood && onTitle)
        throw std::runtime_error(
            "the click on the menu title reached the window and no menu opened");
      NoteRetry(
          "the menu title clicked again, as the pointer was over no window of the game, the "
          "window manager had not made it the active window yet, the window moved, or the "
          "title was not where the bar was read");
    }
    if (!popup) throw std::runtime_error("the menu did not open");
    // The menu's items show once it has painted them.
    std::vector<std::pair<int, int>> items;
    PollUntil(5s, [&] {
      Picture menu;
      try {
        menu = Grab(x(), *popup);
      } catch (const std::runtime_error&) {
        return false;
      }
      std::vector<bool> rows(static_cast<size_t>(menu.height), false);
      for (int y = 3; y < menu.height - 3; ++y) {
        for (int col = 4; col < menu.width - 4; ++col) rows[y] = rows[y] || IsDark(menu.at(col, y));
      }
      items = Runs(rows, static_cast<int>(3 * ratio_));
      return static_cast<int>(items.size()) > item;
    });
    if (static_cast<int>(items.size()) <= item) throw std::runtime_error("menu item not found");
    const Rect where = ScreenGeometry(x(), *popup);
    Click(x(), where.x + where.width / 2, where.y + (items[item].first + items[item].second) / 2);
  }

 private:
  // The columns of top menu `top`'s title, in window pixels, found on the
  // window at `at` by its dark text on the light bar, once no other window
  // covers the bar.
  std::pair<int, int> menuTitle(Rect at, int top) {
    // A bar that has just appeared may not show all its titles yet.
    std::vector<std::pair<int, int>> titles;
    if (!PollUntil(5s, [&] {
          if (!Uncovered(x(), window_, {0, 0, at.width, menuHeight()})) return false;
          const Picture bar = Grab(x(), window_);
          std::vector<bool> dark(static_cast<size_t>(at.width), false);
          for (int y = 2; y < menuHeight() - 2; ++y) {
            for (int col = 0; col < at.width; ++col)
              dark[col] = dark[col] || IsDark(bar.at(col, y));
          }
          titles = Runs(dark, static_cast<int>(8 * ratio_));
          // A bar not painted yet is dark from end to end: one run that is
          // no title.
          const bool painted = std::find(dark.begin(), dark.end(), false) != dark.end();
          return painted && static_cast<int>(titles.size()) > top;
        }))
      throw std::runtime_error("menu bar not found");
    return titles[top];
  }

  // A window manager unmaps and maps the window again as it frames it: the
  // window is found again until its menu bar shows.
  void waitForMenuBar() {
    if (!PollUntil(10s, [&] {
          expectRunning();
          window_ = FindViewableWindow(x(), kAppTitle).value_or(0);
          if (window_ == 0) return false;
          Picture picture;
          try {
            picture = Grab(x(), window_);
          } catch (const std::runtime_error&) {
            return false;
          }
          // Dark titles on a light bar: a window not painted yet is all dark.
          bool dark = false;
          bool light = false;
          for (int col = 0; col < picture.width; ++col)
            (IsDark(picture.at(col, menuHeight() / 2)) ? dark : light) = true;
          return dark && light;
        }))
      throw std::runtime_error("the menu bar was not painted");
  }

  double ratio_;
  TemporaryFolder folder_;
  XvfbServer server_;
  XConnection x_;
  std::unique_ptr<RunningWindowManager> windowManager_;
  std::unique_ptr<ChildProcess> program_;
  Window window_ = 0;
};

// Every test is skipped, with the reason, where Xvfb or the window manager
// asked for is not installed; one that is installed and does not start fails
// the test.
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto missing = MissingProgram({"Xvfb"}); missing || (missing = MissingWindowManager()))
      GTEST_SKIP() << *missing;
  }
};

bool PlaysSound(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : fs::directory_iterator(tasks, error)) {
    if (ReadFile(task.path() / "comm").rfind("SDLAudio", 0) == 0) return true;
  }
  return false;
}

bool Maps(pid_t pid, std::string_view library) {
  return ReadFile("/proc/" + std::to_string(pid) + "/maps").find(library) != std::string::npos;
}

// -- Sound ----------------------------------------------------------------

// Start-up loads nothing of the audio stack: the first cue opens the SDL
// player module beside the program, and SDL with it.
TEST_F(DesktopTest, TheFirstCueLoadsSdlAndStartUpDoesNot) {
  Desktop desktop(1, 1024, 768);
  const pid_t pid = desktop.program().pid();
  EXPECT_FALSE(Maps(pid, "libSDL2")) << "SDL is loaded at start-up";
  EXPECT_FALSE(Maps(pid, kSdlCuesPath.filename().string()));
  desktop.choose(1, 1);  // the daikon, with its cue
  ASSERT_TRUE(PollUntil(10s, [&] { return PlaysSound(pid); }))
      << "the cue did not open the sound device";
  EXPECT_TRUE(Maps(pid, "libSDL2"));
  EXPECT_TRUE(Maps(pid, (fs::canonical(desktop.folder()) / kSdlCuesPath.filename()).string()))
      << "the module was not opened from beside the program";
}

// -- Signals --------------------------------------------------------------

class Signals : public DesktopTest, public ::testing::WithParamInterface<int> {};

// Each ends the game as its close box does, with status 0.
TEST_P(Signals, EndTheGameAtOnceWhileACuePlays) {
  const int signal = GetParam();
  Desktop desktop(1, 1024, 768);
  desktop.choose(1, 1);  // the daikon, with its cue
  ASSERT_TRUE(PollUntil(10s, [&] { return PlaysSound(desktop.program().pid()); }))
      << "the cue did not open the sound device";
  kill(desktop.program().pid(), signal);
  const auto status = desktop.program().waitForExit(1s);
  ASSERT_TRUE(status) << "the program still runs 1 s after signal " << signal;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
  const std::string scores = ReadFile(desktop.scoreFile());
  const auto content = rules::ReadScoreFile(scores);
  EXPECT_TRUE(content.complete) << scores;
  EXPECT_EQ(rules::WriteScoreFile(content.values), scores);
}

INSTANTIATE_TEST_SUITE_P(Desktop, Signals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string("SIG") + sigabbrev_np(info.param);
                         });

// -- The knife on dense screens ---------------------------------------------

class Knife : public DesktopTest, public ::testing::WithParamInterface<double> {};

// The knife is pressed once a press during cutting has turned it down.
bool WaitForKnifeDown(Desktop& desktop, std::pair<int, int> at,
                      const std::vector<std::uint8_t>& downAlpha) {
  return PollUntil(15s, [&] {
    desktop.expectRunning();
    Click(desktop.x(), at.first, at.second);
    std::this_thread::sleep_for(100ms);
    return AlphaOf(ServerCursor(desktop.x())) == downAlpha;
  });
}

TEST_P(Knife, HotSpotStaysOnTheSamePointOfTheBlade) {
  const double ratio = GetParam();
  const int factor = static_cast<int>(std::ceil(ratio));
  Desktop desktop(ratio, 2048, 1536);
  struct State {
    const char* file;
    KnifePicture picture;
  };
  const State up{"包丁1.cur", KnifeFile("包丁1.cur")};
  const State down{"包丁2.cur", KnifeFile("包丁2.cur")};
  auto expectOnTheBlade = [&](const State& knife, const CursorImage& seen) {
    SCOPED_TRACE(knife.file);
    EXPECT_EQ(seen.width, knife.picture.width * factor);
    EXPECT_EQ(seen.height, knife.picture.height * factor);
    EXPECT_EQ(seen.hotX, knife.picture.hotX * factor);
    EXPECT_EQ(seen.hotY, knife.picture.hotY * factor);
    EXPECT_EQ(AlphaOf(seen), EnlargedAlpha(knife.picture, factor));
  };

  const auto onBoard = desktop.board(100, 40);
  MovePointer(desktop.x(), onBoard.first, onBoard.second);
  const std::vector<std::uint8_t> upAlpha = EnlargedAlpha(up.picture, factor);
  ASSERT_TRUE(PollUntil(5s, [&] { return AlphaOf(ServerCursor(desktop.x())) == upAlpha; }))
      << "the knife does not show over the board";
  expectOnTheBlade(up, ServerCursor(desktop.x()));

  desktop.choose(0, 0);  // start
  ASSERT_TRUE(WaitForKnifeDown(desktop, onBoard, EnlargedAlpha(down.picture, factor)));
  expectOnTheBlade(down, ServerCursor(desktop.x()));
}

INSTANTIATE_TEST_SUITE_P(Desktop, Knife, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           if (info.param == 1.5) return std::string("Ratio1_5");
                           return "Ratio" + std::to_string(static_cast<int>(info.param));
                         });

// -- Presses at half pixels -------------------------------------------------

std::vector<int> RedColumns(const Picture& picture, Rect area) {
  std::vector<int> columns;
  for (int col = area.x; col < area.x + area.width; ++col) {
    if (picture.at(col, area.y) == Rgb{255, 0, 0}) columns.push_back(col - area.x);
  }
  return columns;
}

using DenseScreen = DesktopTest;

TEST_F(DenseScreen, APressAtAnOddDevicePixelCutsAtItsHalfPixel) {
  Desktop desktop(2, 2048, 1536);
  const int pressed = 73;  // device pixels into the board's inside: board x 36.5
  const auto at = desktop.boardDevice(pressed, 80);
  desktop.choose(0, 0);
  const KnifePicture down = KnifeFile("包丁2.cur");
  ASSERT_TRUE(WaitForKnifeDown(desktop, at, EnlargedAlpha(down, 2)));

  const Rect place = desktop.placement();
  const auto origin = desktop.boardDevice(0, 80);
  const Picture picture = Grab(desktop.x(), desktop.window());
  const std::vector<int> mark =
      RedColumns(picture, {origin.first - place.x, origin.second - place.y, 300, 1});
  // A one-pixel mark starts at the device pixel under its x: 73, and 74.
  EXPECT_EQ(mark, (std::vector<int>{73, 74}));

  const auto beyond = desktop.board(230, 40);
  MovePointer(desktop.x(), beyond.first, beyond.second);
  std::optional<std::int16_t> score;
  ASSERT_TRUE(PollUntil(10s, [&] {
    const auto content = rules::ReadScoreFile(ReadFile(desktop.scoreFile()));
    if (content.values[0] != 0) score = content.values[0];
    return score.has_value();
  })) << "no score was saved";
  // The time term is even, so the slice of CutPos 4 (36.5 − 32, half to
  // even) gives the score's parity; CutPos 5 from a rounded press would not.
  const std::array<std::int16_t, 2> cuts{0, 4};
  const int withoutTime = rules::GameScore(cuts, 4, 100, 271);
  EXPECT_EQ((*score - withoutTime) % 2, 0) << "score " << *score;
  const int tenths = 100 - (*score - withoutTime) / 2;
  EXPECT_TRUE(tenths >= 0 && tenths <= 200) << "score " << *score;
}

// -- Keys after a secondary window --------------------------------------------

bool HasFocusWithin(Display* display, Window window) {
  Window focus;
  int revert;
  XGetInputFocus(display, &focus, &revert);
  return focus == window;
}

using Focus = DesktopTest;

TEST_F(Focus, TheMainWindowHearsItsKeysOnceTheAboutWindowCloses) {
  Desktop desktop(1, 1024, 768);
  desktop.choose(2, 1);  // About
  ASSERT_TRUE(PollUntil(10s, [&] { return FindViewableWindow(desktop.x(), "About"); }))
      << "no About window";
  ASSERT_TRUE(PollUntil(5s, [&] {
    return HasFocusWithin(desktop.x(), *FindViewableWindow(desktop.x(), "About"));
  })) << "the About window did not take the keyboard";
  PressKey(desktop.x(), XK_Return);
  ASSERT_TRUE(PollUntil(10s, [&] {
    return !FindViewableWindow(desktop.x(), "About") &&
           FindViewableWindow(desktop.x(), kAppTitle) == desktop.window();
  })) << "Enter did not close the About window";
  ASSERT_TRUE(PollUntil(5s, [&] { return HasFocusWithin(desktop.x(), desktop.window()); }))
      << "the main window did not take the keyboard back";
  PressKey(desktop.x(), XK_F5);
  EXPECT_TRUE(PollUntil(10s, [&] { return ViewableWindows(desktop.x(), kAppTitle).size() == 2; }))
      << "F5 opened no best-score list";
}

// The knife shows again as a message box over the board goes, the pointer
// resting on the board all the while (beside the box, which is centred over
// the window).
TEST_F(Focus, TheKnifeShowsAgainOnceAMessageBoxCloses) {
  Desktop desktop(1, 1024, 768);
  const std::vector<std::uint8_t> knife = EnlargedAlpha(KnifeFile("包丁1.cur"), 1);
  const auto onBoard = desktop.board(10, 40);
  MovePointer(desktop.x(), onBoard.first, onBoard.second);
  ASSERT_TRUE(PollUntil(5s, [&] { return AlphaOf(ServerCursor(desktop.x())) == knife; }))
      << "the knife does not show over the board";
  ASSERT_TRUE(PollUntil(5s, [&] { return HasFocusWithin(desktop.x(), desktop.window()); }));
  PressKey(desktop.x(), XK_F5);
  ASSERT_TRUE(PollUntil(10s, [&] { return ViewableWindows(desktop.x(), kAppTitle).size() == 2; }))
      << "F5 opened no best-score list";
  ASSERT_TRUE(PollUntil(5s, [&] { return AlphaOf(ServerCursor(desktop.x())) != knife; }))
      << "the knife stayed over the blocked board";
  // A box just mapped takes the keyboard in its own time, a busy machine's later.
  ASSERT_TRUE(PollUntil(5s, [&] {
    for (const Window shown : ViewableWindows(desktop.x(), kAppTitle))
      if (shown != desktop.window() && HasFocusWithin(desktop.x(), shown)) return true;
    return false;
  })) << "the best-score list did not take the keyboard";
  PressKey(desktop.x(), XK_Return);
  ASSERT_TRUE(PollUntil(10s, [&] { return ViewableWindows(desktop.x(), kAppTitle).size() == 1; }))
      << "Enter did not close the list";
  EXPECT_TRUE(PollUntil(5s, [&] { return AlphaOf(ServerCursor(desktop.x())) == knife; }))
      << "the knife did not come back once the box closed";
}

// -- The window manager's part ------------------------------------------------

class WindowManager : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (!IsSkipped() && AskedWindowManager().empty())
      GTEST_SKIP() << "skipped: without a window manager nothing frames the window";
  }
};

// The frame as the player sees it: mutter's frames keep a border for their
// shadow, which takes no clicks and shows nothing of the frame, and name it in
// _GTK_FRAME_EXTENTS (left, right, top, bottom).
Rect FrameOf(const Desktop& desktop) {
  const Window frame = TopLevelAncestor(desktop.x(), desktop.window());
  Rect seen = ScreenGeometry(desktop.x(), frame);
  const std::vector<long> shadow = LongsProperty(desktop.x(), frame, "_GTK_FRAME_EXTENTS");
  if (shadow.size() == 4) {
    seen.x += static_cast<int>(shadow[0]);
    seen.y += static_cast<int>(shadow[2]);
    seen.width -= static_cast<int>(shadow[0] + shadow[1]);
    seen.height -= static_cast<int>(shadow[2] + shadow[3]);
  }
  return seen;
}

std::string Described(Rect r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) +
         "," + std::to_string(r.y);
}

// The frame's centre within a pixel of the screen's.
bool FrameCentred(const Desktop& desktop, int screenWidth, int screenHeight) {
  const Rect frame = FrameOf(desktop);
  return std::abs(2 * frame.x + frame.width - screenWidth) <= 2 &&
         std::abs(2 * frame.y + frame.height - screenHeight) <= 2;
}

// openbox and kwin_x11 keep their minimize button whatever the Motif hints
// say (openbox lets them take moving and resizing away, nothing else); the
// others honour them.
bool HonoursNoMinimize() {
  return AskedWindowManager() != "openbox" && AskedWindowManager() != "kwin_x11";
}

TEST_F(WindowManager, NoMaximizeNorMinimizeOfferedAndTheFrameCentred) {
  Desktop desktop(1, 1024, 768);
  // The Motif hints Qt writes from the window's flags: move, resize, close.
  constexpr long kFunctionsGiven = 1, kMinimize = 8, kMaximize = 16;
  const std::vector<long> hints = LongsProperty(desktop.x(), desktop.window(), "_MOTIF_WM_HINTS");
  ASSERT_GE(hints.size(), 2U) << "no Motif hints";
  EXPECT_TRUE(hints[0] & kFunctionsGiven);
  EXPECT_EQ(hints[1] & (kMinimize | kMaximize), 0) << "functions " << hints[1];

  std::vector<std::string> actions;
  ASSERT_TRUE(PollUntil(5s, [&] {
    actions = AtomNamesProperty(desktop.x(), desktop.window(), "_NET_WM_ALLOWED_ACTIONS");
    return !actions.empty();
  })) << "the window manager names no allowed actions";
  auto offers = [&](std::string_view action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
  };
  EXPECT_TRUE(offers("_NET_WM_ACTION_CLOSE"));
  EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_VERT"));
  if (HonoursNoMinimize()) {
    EXPECT_FALSE(offers("_NET_WM_ACTION_MINIMIZE"));
  }

  EXPECT_TRUE(PollUntil(5s, [&] { return FrameCentred(desktop, 1024, 768); }))
      << "the frame " << Described(FrameOf(desktop)) << " is not centred on 1024x768";
}

TEST_F(WindowManager, AMaximizeRequestLeavesTheFixedWindowAsItIs) {
  Desktop desktop(1, 1024, 768);
  const Rect before = desktop.placement();
  RequestMaximized(desktop.x(), desktop.window());
  // Nothing is to happen, so nothing can be waited for: the window is looked
  // at for a second.
  const bool changed = PollUntil(1s, [&] {
    desktop.expectRunning();
    const Rect now = desktop.placement();
    return now.width != before.width || now.height != before.height;
  });
  EXPECT_FALSE(changed) << "the window is " << Described(desktop.placement()) << ", was "
                        << Described(before);
  desktop.expectRunning();
}

bool IsFullScreen(const Desktop& desktop) {
  const std::vector<std::string> states =
      AtomNamesProperty(desktop.x(), desktop.window(), "_NET_WM_STATE");
  return std::find(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN") != states.end();
}

// xfwm4 offers fullscreen to the fixed window, and kwin_x11 grants it
// unoffered: the window leaves it at once, back at its own size where it
// stood.
TEST_F(WindowManager, AFullScreenRequestLeavesTheFixedWindowAsItIs) {
  Desktop desktop(1, 1024, 768);
  ASSERT_TRUE(PollUntil(5s, [&] { return FrameCentred(desktop, 1024, 768); }));
  const Rect before = desktop.placement();
  RequestFullScreen(desktop.x(), desktop.window());
  // The window manager may refuse: whatever it does, it has done it within
  // two seconds.
  bool grown = false;
  PollUntil(2s, [&] {
    desktop.expectRunning();
    grown = grown || desktop.placement().width > before.width || IsFullScreen(desktop);
    return false;
  });
  EXPECT_TRUE(PollUntil(5s,
                        [&] {
                          desktop.expectRunning();
                          const Rect now = desktop.placement();
                          return now.width == before.width && now.height == before.height &&
                                 now.x == before.x && now.y == before.y && !IsFullScreen(desktop);
                        }))
      << "the window is " << Described(desktop.placement())
      << (IsFullScreen(desktop) ? ", full screen" : "") << ", was " << Described(before)
      << (grown ? "; it took the whole screen for a moment" : "");
}

// The main window hides while help or About shows, and comes back framed
// where it stood, however often (metacity and mutter moved it a title bar
// higher each time).
TEST_F(WindowManager, BackWhereItStoodAfterHelpAndAbout) {
  Desktop desktop(1, 1024, 768);
  ASSERT_TRUE(PollUntil(5s, [&] { return FrameCentred(desktop, 1024, 768); }));
  const Rect before = FrameOf(desktop);
  auto back = [&] {
    return PollUntil(10s, [&] {
      desktop.expectRunning();
      return FindViewableWindow(desktop.x(), kAppTitle) == desktop.window() &&
             FrameOf(desktop).x == before.x && FrameOf(desktop).y == before.y;
    });
  };
  for (int round = 1; round <= 3; ++round) {
    desktop.choose(2, 0);  // help
    std::optional<Window> help;
    ASSERT_TRUE(PollUntil(10s,
                          [&] {
                            help = FindViewableWindow(desktop.x(), "Help");
                            return help && !FindViewableWindow(desktop.x(), kAppTitle);
                          }))
        << "no help window in place of the main window, round " << round;
    RequestClose(desktop.x(), *help);
    ASSERT_TRUE(back()) << "after help, round " << round << ", the frame is "
                        << Described(FrameOf(desktop)) << ", was " << Described(before);

    desktop.choose(2, 1);  // About
    ASSERT_TRUE(PollUntil(10s,
                          [&] {
                            const auto about = FindViewableWindow(desktop.x(), "About");
                            return about && HasFocusWithin(desktop.x(), *about);
                          }))
        << "no About window with the keyboard, round " << round;
    PressKey(desktop.x(), XK_Return);
    ASSERT_TRUE(back()) << "after About, round " << round << ", the frame is "
                        << Described(FrameOf(desktop)) << ", was " << Described(before);
  }
}

// -- A real sound server ------------------------------------------------------

// Cues a tenth of a second apart are one burst; "pp" has 40 ms of silence
// inside.
constexpr int kBurstGap = SoundServer::sampleRate / 10;
// How far a heard cue's length may be from its own: a server that resamples
// moves the quiet edges of a cue by a few samples. A break inside a cue
// stretches it by far more.
constexpr int kLengthTolerance = SoundServer::sampleRate / 500;  // 2 ms

int OwnLength(const std::string& cue) {
  return FindBursts(sound::SynthesizeCue(cue, SoundServer::sampleRate), kBurstGap).at(0).length;
}

std::string InMilliseconds(int samples) {
  return std::to_string(samples * 1000 / SoundServer::sampleRate) + " ms";
}

// Nothing when the server heard the cues played, each whole and in order;
// otherwise every cue beside what was heard in its place: a cue missing, one
// too many, or one longer or shorter than its own sound (silence inside it,
// or cut short), which is what cues out of order look like too.
std::string Mismatch(const std::vector<std::string>& played, const std::vector<Burst>& heard) {
  bool differ = played.size() != heard.size();
  std::ostringstream text;
  for (size_t i = 0; i < std::max(played.size(), heard.size()); ++i) {
    text << "\n  " << i + 1 << ". played ";
    if (i < played.size()) {
      text << played[i] << ", " << OwnLength(played[i]) << " samples";
    } else {
      text << "nothing";
    }
    text << "; heard ";
    if (i >= heard.size()) {
      text << "nothing";
      continue;
    }
    text << heard[i].length << " samples at sample " << heard[i].start;
    if (i >= played.size()) continue;
    const int off = heard[i].length - OwnLength(played[i]);
    if (std::abs(off) > kLengthTolerance) {
      differ = true;
      text << (off > 0 ? ": STRETCHED by " : ": SHORTENED by ") << InMilliseconds(std::abs(off));
    }
  }
  return differ ? "the cues played and heard:" + text.str() : "";
}

class Sound : public DesktopTest, public ::testing::WithParamInterface<SoundServerKind> {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    try {
      server_.emplace(user_, GetParam());
      server_->startRecording();
    } catch (const SoundServerNotInstalled& why) {
      GTEST_SKIP() << "skipped: " << NameOf(GetParam()) << " cannot run here: " << why.what();
    } catch (const std::runtime_error& why) {
      FAIL() << NameOf(GetParam()) << " is installed but does not run: " << why.what();
    }
  }

  // The game plays through the server, not through SDL, as on a player's desktop.
  std::vector<std::string> gameEnvironment() const {
    std::vector<std::string> environment = server_->clientEnvironment();
    environment.emplace_back("SDL_AUDIODRIVER=");
    return environment;
  }

  std::vector<Burst> heard(bool includeUnfinished = false) const {
    return FindBursts(server_->recorded(), kBurstGap, includeUnfinished);
  }

  // Waits until the server has heard `count` cues in all, each ended.
  bool heardCues(Desktop& desktop, size_t count) {
    return PollUntil(15s, [&] {
      desktop.expectRunning();
      return heard().size() >= count;
    });
  }

  // Kills the server, as a crash would, and starts it again, recorded.
  void restartServer() {
    server_->kill();
    server_->start();
    server_->startRecording();
  }

  // The server, as a failure's cause where it lies there.
  std::string serverLog() const { return "\nthe sound server's log:\n" + server_->log(); }

  UnprivilegedRun user_;
  std::optional<SoundServer> server_;
};

// Whether the server holds a stream of the game, corked: nothing of it sounds.
bool StreamCorked(const SoundServer& server) {
  return server.listed("sink-inputs").find("Corked: yes") != std::string::npos;
}

TEST_P(Sound, EveryCueIsHeardWholeAndInOrder) {
  // The daikon's best lies below anything the game's cuts can score, however
  // long they take: the game is a record, heard as GameEnd.
  constexpr int kStoredBest = -300;
  const std::array<std::int16_t, 4> cuts{0, 60 - 32, 100 - 32, 140 - 32};
  int lowest = 32767;
  for (int tenths = 0; tenths <= 200; ++tenths)
    lowest =
        std::min<int>(lowest, rules::GameScore(cuts, 2, static_cast<std::uint8_t>(tenths), 271));
  ASSERT_GT(lowest, kStoredBest);
  Desktop desktop(1, 1024, 768, gameEnvironment(), &user_,
                  " 0 \r\n " + std::to_string(kStoredBest) + " \r\n 0 \r\n");
  const pid_t pid = desktop.program().pid();
  // Once the window shows, the game makes its stream ready for the first cue.
  EXPECT_TRUE(PollUntil(10s, [&] { return StreamCorked(*server_); }))
      << "no stream ready once the window showed" << serverLog();
  std::vector<std::string> played;
  auto expectHeard = [&](std::initializer_list<const char*> cues) {
    played.insert(played.end(), cues.begin(), cues.end());
    return heardCues(desktop, played.size());
  };

  desktop.choose(1, 1);  // the daikon
  ASSERT_TRUE(expectHeard({"kuru"})) << "the vegetable's cue was not heard" << serverLog();
  EXPECT_TRUE(Maps(pid, sound::kPulseCuesModuleName));
  EXPECT_FALSE(PlaysSound(pid)) << "SDL plays, not the server";
  desktop.choose(0, 0);  // start: a jingle, then the countdown's four knocks
  ASSERT_TRUE(expectHeard({"GameStart", "don", "don", "don", "don"}))
      << "no countdown heard; " << Mismatch(played, heard(true));
  for (const int x : {60, 100, 140}) {
    const auto at = desktop.board(x, 40);
    Click(desktop.x(), at.first, at.second);
    ASSERT_TRUE(expectHeard({"don"}))
        << "the cut at " << x << " was not heard; " << Mismatch(played, heard(true));
  }
  const auto beyond = desktop.board(260, 40);  // the daikon's goal is at 230
  MovePointer(desktop.x(), beyond.first, beyond.second);
  played.emplace_back("GameEnd");
  ASSERT_TRUE(heardCues(desktop, played.size()))
      << "the game's result was not heard; " << Mismatch(played, heard(true));
  EXPECT_GE(rules::ReadScoreFile(ReadFile(desktop.scoreFile())).values[1], lowest)
      << "the record was not saved";
  // The player corks its stream after 5 s of silence; the next cue
  // uncorks it.
  std::this_thread::sleep_for(7s);
  EXPECT_TRUE(StreamCorked(*server_)) << "the stream was not corked in the silence";
  desktop.choose(1, 0);  // the onion
  ASSERT_TRUE(expectHeard({"kuru"}))
      << "no cue was heard once the stream had been corked; " << Mismatch(played, heard(true));
  EXPECT_EQ(Mismatch(played, heard()), "");
}

// The first cue finds no server and stays silent; the next one, once a
// server runs, is heard, and so is the first after the server died in the
// middle of a cue and started again, or in a silence long enough for the
// stream to have been corked.
TEST_P(Sound, ALateOrRestartedServerIsHeardAgain) {
  server_->kill();
  Desktop desktop(1, 1024, 768, gameEnvironment(), &user_);
  desktop.choose(1, 1);  // the daikon: its cue finds no server
  std::this_thread::sleep_for(2s);
  server_->start();
  server_->startRecording();
  desktop.choose(1, 0);  // the onion
  ASSERT_TRUE(heardCues(desktop, 1)) << "the server that started late was not heard" << serverLog();
  EXPECT_EQ(Mismatch({"kuru"}, heard()), "");

  desktop.choose(1, 1);
  ASSERT_TRUE(PollUntil(10s, [&] { return heard(true).size() == 2; })) << "the cue was not heard";
  restartServer();
  desktop.choose(1, 0);
  ASSERT_TRUE(heardCues(desktop, 1)) << "the server that restarted was not heard" << serverLog();
  EXPECT_EQ(Mismatch({"kuru"}, heard()), "");

  // Once the stream has been corked the connection stays, idle: a server
  // that restarts then is found on the next cue all the same.
  std::this_thread::sleep_for(7s);
  restartServer();
  desktop.choose(1, 1);
  ASSERT_TRUE(heardCues(desktop, 1))
      << "the server that restarted in a silence was not heard" << serverLog();
  EXPECT_EQ(Mismatch({"kuru"}, heard()), "");
}

// A game whose folder lacks one player module plays through the other: the
// server's cue goes through SDL without the server's module, and through the
// server's module, with no SDL loaded, without SDL's.
TEST_P(Sound, AMissingPlayerModuleLeavesTheOtherToPlay) {
  for (const fs::path& missing : {kPulseCuesPath, kSdlCuesPath}) {
    SCOPED_TRACE("without " + missing.filename().string());
    Desktop desktop(1, 1024, 768, gameEnvironment(), &user_, {}, missing);
    const std::size_t before = heard(true).size();
    desktop.choose(1, 1);  // the daikon, with its cue
    ASSERT_TRUE(PollUntil(15s,
                          [&] {
                            desktop.expectRunning();
                            return heard(true).size() > before;
                          }))
        << "the cue was not heard" << serverLog();
    const pid_t pid = desktop.program().pid();
    EXPECT_EQ(PlaysSound(pid), missing == kPulseCuesPath) << "SDL's audio thread";
    EXPECT_EQ(Maps(pid, "libSDL2"), missing == kPulseCuesPath) << "SDL loaded";
    desktop.choose(1, 0);  // the game plays on
    desktop.expectRunning();
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, Sound,
                         ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire),
                         [](const auto& kind) { return std::string(NameOf(kind.param)); });

// -- A sound server that does not answer ------------------------------------

// Whether the board shows a cut mark at board x `x`.
bool ShowsMarkAt(Desktop& desktop, double x) {
  const Rect place = desktop.placement();
  const auto at = desktop.board(x, 40);
  return Grab(desktop.x(), desktop.window()).at(at.first - place.x, at.second - place.y) ==
         Rgb{255, 0, 0};
}

// Presses on the board at board x `x` until its mark shows: the countdown
// lets no press through before "GO!!".
bool CutsAt(Desktop& desktop, double x, std::chrono::seconds most) {
  const auto at = desktop.board(x, 40);
  return PollUntil(most, [&] {
    desktop.expectRunning();
    Click(desktop.x(), at.first, at.second);
    std::this_thread::sleep_for(100ms);
    return ShowsMarkAt(desktop, x);
  });
}

// The start of a game and three cuts, each with its cue, while the server
// says nothing: the countdown runs and every mark shows.
void ExpectAGameWithoutAnswer(Desktop& desktop) {
  desktop.choose(0, 0);  // start: GameStart, then a knock each second
  ASSERT_TRUE(CutsAt(desktop, 60, 15s)) << "the first cut showed no mark within 15 s";
  for (const double x : {100.0, 140.0})
    EXPECT_TRUE(CutsAt(desktop, x, 5s)) << "the cut at " << x << " showed no mark within 5 s";
}

// A server of either kind, recorded from the start, as the sound tests have it.
using Unanswered = Sound;

// Stopped before the game's first cue, the server takes the connection and
// answers nothing, nor does SDL's own way to it; once it goes on, the game's
// next cue is heard.
TEST_P(Unanswered, AStoppedServerHoldsNeitherTheStartNorAPress) {
  server_->stop();
  Desktop desktop(1, 1024, 768, gameEnvironment(), &user_);
  ExpectAGameWithoutAnswer(desktop);
  server_->resume();
  // What the stopped server was handed may sound now; the next cut's knock
  // comes after it.
  std::this_thread::sleep_for(1s);
  const std::size_t before = heard().size();
  ASSERT_TRUE(CutsAt(desktop, 180, 5s));
  EXPECT_TRUE(PollUntil(10s, [&] { return heard(true).size() > before; }))
      << "no cue was heard once the server went on" << serverLog();
}

INSTANTIATE_TEST_SUITE_P(Desktop, Unanswered,
                         ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire),
                         [](const auto& kind) { return std::string(NameOf(kind.param)); });

using SilentServer = DesktopTest;

// A socket that takes the connection and never answers, where the server's
// would be.
TEST_F(SilentServer, ASocketThatNeverAnswersHoldsNeitherTheStartNorAPress) {
  const UnprivilegedRun user;
  const SilentSoundServer silent(user);
  std::vector<std::string> environment = silent.clientEnvironment();
  environment.emplace_back("SDL_AUDIODRIVER=");
  Desktop desktop(1, 1024, 768, environment, &user);
  ExpectAGameWithoutAnswer(desktop);
}

// -- A hostile world --------------------------------------------------------

// The game copied into `folder` and started on `display` through the shell
// code `shell`, which runs "$0" (the program) as it likes, "$1" being the
// folder.
std::unique_ptr<ChildProcess> StartGame(const TemporaryFolder& folder, const std::string& display,
                                        const std::string& shell,
                                        const std::vector<std::string>& extra = {}) {
  fs::copy(kProgramPath, folder.path() / kProgramPath.filename());
  fs::copy(kSdlCuesPath, folder.path() / kSdlCuesPath.filename());
  for (const auto& entry : fs::directory_iterator(kDataFolder)) {
    fs::copy(entry.path(), folder.path() / entry.path().filename());
  }
  std::vector<std::string> variables{"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                     "SDL_AUDIODRIVER=dummy"};
  variables.insert(variables.end(), extra.begin(), extra.end());
  std::vector<std::string> names = NamesOf(variables);
  names.emplace_back("WAYLAND_DISPLAY");
  std::vector<std::string> environment = CurrentEnvironmentWithout(names);
  environment.insert(environment.end(), variables.begin(), variables.end());
  return std::make_unique<ChildProcess>(
      std::vector<std::string>{"sh", "-c", shell,
                               (folder.path() / kProgramPath.filename()).string(),
                               folder.path().string()},
      environment);
}

// A screen of its own, with the window manager asked for.
struct Screen {
  Screen(int width, int height, int depth) : server(width, height, depth), x(server.display()) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    windowManager = StartAskedWindowManager(x.get(), folder.path().string());
  }
  TemporaryFolder folder;
  XvfbServer server;
  XConnection x;
  std::unique_ptr<RunningWindowManager> windowManager;
};

// Started with its standard streams closed, with no runtime folder (Qt
// warns) and no sound device (the first cue says so), the game must not
// write into the X connection: each stream is /dev/null.
TEST_F(DesktopTest, ClosedStandardStreamsAreTakenByTheNullDevice) {
  Screen screen(1024, 768, 24);
  const auto game = StartGame(screen.folder, screen.server.display(),
                              "unset XDG_RUNTIME_DIR; exec \"$0\" <&- >&- 2>&-",
                              {"SDL_AUDIODRIVER=no-such-driver"});
  std::optional<Window> window;
  ASSERT_TRUE(PollUntil(60s, [&] {
    window = FindViewableWindow(screen.x.get(), kAppTitle);
    return window.has_value() || game->exitStatus().has_value();
  }));
  ASSERT_TRUE(window) << "the program " << DescribeWaitStatus(*game->exitStatus());
  for (int stream = 0; stream <= 2; ++stream) {
    std::error_code error;
    const fs::path fd = "/proc/" + std::to_string(game->pid()) + "/fd/" + std::to_string(stream);
    EXPECT_EQ(fs::read_symlink(fd, error), "/dev/null") << "standard stream " << stream;
  }
}

// On a screen smaller than the window its title bar and menu bar stay on
// the screen: the top-left corner of the window, or of its frame, is inside.
TEST_F(DesktopTest, OnASmallerScreenTheTopLeftCornerStaysOnIt) {
  Screen screen(320, 240, 24);
  const auto game = StartGame(screen.folder, screen.server.display(), "exec \"$0\"");
  Display* x = screen.x.get();
  ASSERT_TRUE(PollUntil(60s, [&] { return FindViewableWindow(x, kAppTitle).has_value(); }));
  Rect placed{};
  EXPECT_TRUE(PollUntil(10s,
                        [&] {
                          const std::optional<Window> window = FindViewableWindow(x, kAppTitle);
                          if (!window) return false;
                          placed = ScreenGeometry(x, TopLevelAncestor(x, *window));
                          return placed.x >= 0 && placed.y >= 0;
                        }))
      << "placed at (" << placed.x << "," << placed.y << ")";
}

// On 8-bit colour Qt would paint nothing: one line says why, and the
// program ends with status 1.
TEST_F(DesktopTest, OnAnEightBitDisplayOneLineSaysWhyAndTheProgramEnds) {
  Screen screen(640, 480, 8);
  const auto game =
      StartGame(screen.folder, screen.server.display(), "exec \"$0\" 2>\"$1/errors\"");
  const auto status = game->waitForExit(60s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << DescribeWaitStatus(*status);
  const std::string errors = ReadFile(screen.folder.path() / "errors");
  std::istringstream lines(errors);
  int said = 0;
  for (std::string line; std::getline(lines, line);) {
    said += line.rfind("tessavond: ", 0) == 0 && line.find("15 bits or more") != std::string::npos;
  }
  EXPECT_EQ(said, 1) << errors;
  EXPECT_EQ(errors.find("QPainter"), std::string::npos) << errors;
}

// The main window destroyed by another client of the server (a "close
// window" tool): the program ends as by its close box, in the countdown and
// while cutting.
// Closed by its close box, the game has ended within a second of its
// window's going: nothing of the toolkit's teardown keeps it running.
TEST_F(DesktopTest, TheGameEndsAsItsWindowGoes) {
  Desktop desktop(1, 1024, 768);
  RequestClose(desktop.x(), desktop.window());
  std::optional<int> status;
  ASSERT_TRUE(PollUntil(10s, [&] {
    status = desktop.program().exitStatus();
    return status || !FindViewableWindow(desktop.x(), kAppTitle);
  })) << "the close box did not take the window away";
  if (!status) status = desktop.program().waitForExit(1s);
  ASSERT_TRUE(status) << "the game still runs a second after its window went";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
}

class TakenAway : public DesktopTest,
                  public ::testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(TakenAway, WindowDestroyedEndsTheGame) {
  Desktop desktop(1, 1024, 768);
  desktop.choose(0, 0);  // the Start command
  std::this_thread::sleep_for(GetParam());
  const XConnection other(DisplayString(desktop.x()));
  XDestroyWindow(other.get(), desktop.window());
  XSync(other.get(), False);
  const auto status = desktop.program().waitForExit(10s);
  ASSERT_TRUE(status) << "still running 10 s after its window went";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
}

INSTANTIATE_TEST_SUITE_P(Desktop, TakenAway, ::testing::Values(500ms, 5s),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& info) {
                           return info.param < 1s ? "InTheCountdown" : "WhileCutting";
                         });

}  // namespace
