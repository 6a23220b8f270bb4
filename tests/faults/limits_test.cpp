// The real program under the limits a shell sets (ulimit -n, ulimit -v),
// through prlimit: a limit too low for the game ends it at once with one
// line; one it can live with lets a whole game be played, the help opened
// and the window closed, where Qt's drawing threads hung it or GLib ended
// it with a trap.

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/support/whole_file.h"
#include "tests/xvfb/child_process.h"
#include "tests/xvfb/picture.h"
#include "tests/xvfb/poll_until.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program is built as this test is: under AddressSanitizer, which maps
// its shadow memory at the start, no limit of the address space can be met.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr const char* kSanitizerMapsMore =
    "AddressSanitizer maps its shadow memory beyond any address-space limit";

// Client pixels.
constexpr int kClientHeight = 275;
constexpr int kBoardInsideX = 25, kBoardInsideY = 113;
constexpr Rect kStatusLabel{24, 240, 273, 25};
constexpr Rgb kLabelBackground{69, 69, 69};
// A cut mark, and a board row near its lower end.
constexpr Rgb kMarkRed{255, 0, 0};
constexpr int kMarkFoot = 76;

// The program with its modules and data in a folder of the test's own.
fs::path CopyOfTheProgram(const fs::path& folder) {
  const fs::path built(TESSAVOND_PROGRAM);
  for (const auto& entry : fs::directory_iterator(built.parent_path())) {
    if (entry.path().filename().string().starts_with("libtessavond_"))
      fs::copy_file(entry.path(), folder / entry.path().filename());
  }
  fs::copy_file(built, folder / "tessavond");
  fs::copy(TESSAVOND_DATA_DIR, folder, fs::copy_options::recursive);
  return folder / "tessavond";
}

std::vector<std::string> Environment(const std::string& display) {
  std::vector<std::string> environment = CurrentEnvironmentWithout(
      {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SDL_AUDIODRIVER"});
  environment.push_back("DISPLAY=" + display);
  environment.emplace_back("QT_QPA_PLATFORM=xcb");
  environment.emplace_back("SDL_AUDIODRIVER=dummy");
  return environment;
}

struct TooLow {
  const char* what;
  std::string limit;  // prlimit's option
  std::string said;
};

void PrintTo(const TooLow& test, std::ostream* out) { *out << test.what; }

const TooLow kTooLow[] = {
    {"ulimit -n 12", "--nofile=12",
     "tessavond: only 12 files may be open at once (ulimit -n); the game needs 64\n"},
    {"ulimit -v 150 MiB", "--as=" + std::to_string(150 << 20),
     "tessavond: only 150 MiB of memory may be used (ulimit -v); the game needs 256 MiB\n"},
};

class ALimitTooLow : public ::testing::TestWithParam<TooLow> {};

TEST_P(ALimitTooLow, EndsTheProgramAtOnceInOneLine) {
  if (const auto missing = MissingProgram({"Xvfb", "prlimit"})) GTEST_SKIP() << *missing;
  if (kAddressSanitizer && GetParam().limit.starts_with("--as="))
    GTEST_SKIP() << kSanitizerMapsMore;
  const TemporaryFolder folder;
  const fs::path program = CopyOfTheProgram(folder.path());
  const fs::path output = folder.path() / "output";
  const XvfbServer server(640, 480, 24);
  ChildProcess run({"prlimit", GetParam().limit, "--", program.string()},
                   Environment(server.display()), output.string());
  const std::optional<int> status = run.waitForExit(30s);
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << DescribeWaitStatus(*status);
  EXPECT_EQ(ReadFile(output), GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(Limits, ALimitTooLow, ::testing::ValuesIn(kTooLow));

// 300 MiB of address space, the most a shell user is likely to set: Qt's
// drawing threads, one of which could not be made, hung the window at its
// first large fill.
TEST(Limits, A300MiBAddressSpacePlaysAWholeGame) {
  if (const auto missing = MissingProgram({"Xvfb", "prlimit"})) GTEST_SKIP() << *missing;
  if (kAddressSanitizer) GTEST_SKIP() << kSanitizerMapsMore;
  const TemporaryFolder folder;
  const fs::path program = CopyOfTheProgram(folder.path());
  const fs::path scores = folder.path() / "SCORE.TXT";
  const XvfbServer server(640, 480, 24);
  const XConnection x(server.display());
  ChildProcess game({"prlimit", "--as=" + std::to_string(300 << 20), "--", program.string()},
                    Environment(server.display()), (folder.path() / "output").string());
  std::optional<Window> window;
  ASSERT_TRUE(PollUntil(20s, [&] {
    window = FindViewableWindow(x.get(), "Vorzen!!Tessavond");
    return window.has_value() && fs::exists(scores);
  })) << ReadFile(folder.path() / "output");
  const std::string before = ReadFile(scores);

  const Rect placement = ScreenGeometry(x.get(), *window);
  const int menu = placement.height - kClientHeight;
  const Rect label{kStatusLabel.x, menu + kStatusLabel.y, kStatusLabel.width, kStatusLabel.height};
  // The status label as the game waiting for a start shows it, once painted.
  std::vector<Rgb> waiting;
  ASSERT_TRUE(PollUntil(10s, [&] {
    const Picture face = Grab(x.get(), *window);
    waiting = PixelsOf(face, label);
    return face.at(label.x + 1, label.y + 1) == kLabelBackground;
  })) << "the window was not painted";

  GiveFocus(x.get(), *window);
  ASSERT_TRUE(PollUntil(5s, [&] { return HasFocus(x.get(), *window); }));
  PressKey(x.get(), XK_F2);
  const int boardX = placement.x + kBoardInsideX;
  const int boardY = placement.y + menu + kBoardInsideY;
  // A press does nothing during the countdown; the first after it cuts and
  // leaves a red mark.
  ASSERT_TRUE(PollUntil(
      20s,
      [&] {
        Click(x.get(), boardX + 36, boardY + 40);
        std::this_thread::sleep_for(150ms);
        return Grab(x.get(), *window).at(kBoardInsideX + 36, menu + kBoardInsideY + kMarkFoot) ==
               kMarkRed;
      }))
      << "no cut was made: " << ReadFile(folder.path() / "output");
  MovePointer(x.get(), boardX + 230, boardY + 40);
  EXPECT_TRUE(PollUntil(15s, [&] { return ReadFile(scores) != before; }))
      << "no record saved: " << ReadFile(folder.path() / "output");

  ASSERT_TRUE(PollUntil(20s, [&] { return PixelsOf(Grab(x.get(), *window), label) == waiting; }))
      << "the game did not come back to its start";
  PressKey(x.get(), XK_F1);
  std::optional<Window> help;
  EXPECT_TRUE(PollUntil(10s, [&] { return (help = FindViewableWindow(x.get(), "Help")); }));
  if (help) RequestClose(x.get(), *help);
  ASSERT_TRUE(PollUntil(10s, [&] {
    window = FindViewableWindow(x.get(), "Vorzen!!Tessavond");
    return window.has_value();
  }));
  RequestClose(x.get(), *window);
  const std::optional<int> status = game.waitForExit(20s);
  ASSERT_TRUE(status) << "still running after its window was closed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << DescribeWaitStatus(*status);
}

}  // namespace
