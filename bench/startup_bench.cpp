// Start-up of the game beside the floor program: wall time from fork to the
// first painted frame of the main window, seen from outside on a private
// Xvfb, both as the status label's pixels and as the X server's first
// damage report of the window, and peak resident memory from wait4 once
// each has been closed by its close box. The two alternate, run after run.
//
// Usage: bench_startup <game> <floor> <runs>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "measured_process.h"
#include "report.h"
#include "screen_damage.h"
#include "statistics.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

namespace {

using namespace std::chrono_literals;

// Limits on the game's median divided by the floor's. With a floor median of 200 ms, a game at 209
// ms (1.045) meets the time limit and one at 211 ms (1.055) misses it.
constexpr double maxTimeRatio = 1.05;
constexpr double maxMemoryRatio = 1.10;

// A program under test and its results. The three lists grow together, one entry for each measured
// run, so the same index means the same run in all of them.
struct Program {
  std::string path;
  std::string title;
  std::vector<double> startMilliseconds;
  std::vector<double> damageMilliseconds;
  std::vector<double> peakMiB;
};

struct StartUp {
  double milliseconds = 0;
  double damageMilliseconds = 0;
  double peakMiB = 0;
};

double MillisecondsBetween(std::chrono::steady_clock::time_point from,
                           std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One run from launch to exit: waits for the first frame, looks up the window's first damage, then
// closes the program and collects its peak memory. A step that fails or takes too long throws,
// which ends the whole benchmark through BenchMain, so a broken run never reaches the medians.
StartUp StartAndClose(Display* display, ScreenDamage& damage, const Program& program,
                      const std::vector<std::string>& environment) {
  // An X server may reuse the window ids of a client that has left, so an earlier run's mapping
  // could otherwise pass for this one's.
  damage.clear();
  MeasuredProcess process({program.path}, environment);
  const FirstFrame frame = WaitForFirstFrame(display, program.title, process, 20s);
  // The damage was stamped by the observer's own thread when it was read, so asking only after the
  // frame was seen adds nothing to the measured time. The second's wait is for a report still on
  // its way.
  const auto damaged =
      damage.firstAfterMap(frame.window, ScreenGeometry(display, frame.window), 1s);
  if (!damaged)
    throw std::runtime_error(program.path + "'s window was shown with no damage report");
  // The peak is known only once the process has ended, so each run closes its program before the
  // next one starts.
  RequestClose(display, frame.window);
  const auto ended = process.waitForEnd(10s);
  if (!ended) throw std::runtime_error(program.path + " still runs 10 s after its close box");
  if (!WIFEXITED(ended->waitStatus) || WEXITSTATUS(ended->waitStatus) != 0) {
    throw std::runtime_error(program.path + " did not exit cleanly when closed");
  }
  // Both times count from the same start of the process, so they can be compared with each other.
  // Memory goes from KiB to MiB: 51200 becomes 50.
  return {MillisecondsBetween(process.started(), frame.shown),
          MillisecondsBetween(process.started(), *damaged),
          static_cast<double>(ended->peakResidentKiB) / 1024};
}

void Record(Program& program, const StartUp& run) {
  program.startMilliseconds.push_back(run.milliseconds);
  program.damageMilliseconds.push_back(run.damageMilliseconds);
  program.peakMiB.push_back(run.peakMiB);
}

// Prints each program's medians and the ratios between them. A ratio divides two medians; it is
// not the median of the ratios of single runs. Start-up time and peak memory are judged by their
// ratios, while the first damage ratio only informs.
void PrintRows(const Program& game, const Program& floor, int runs) {
  const double gameTime = Median(game.startMilliseconds);
  const double floorTime = Median(floor.startMilliseconds);
  const double gameDamage = Median(game.damageMilliseconds);
  const double floorDamage = Median(floor.damageMilliseconds);
  const double gameMemory = Median(game.peakMiB);
  const double floorMemory = Median(floor.peakMiB);
  const std::string of = " (median of " + std::to_string(runs) + ", Xvfb)";
  PrintRow({"start-up to first frame: game" + of, Milliseconds(gameTime), "", Row::Verdict::Info});
  PrintRow(
      {"start-up to first frame: floor" + of, Milliseconds(floorTime), "", Row::Verdict::Info});
  PrintRow({"start-up time ratio game/floor", Fixed(gameTime / floorTime, 3),
            "<= " + Fixed(maxTimeRatio, 2), VerdictOf(gameTime / floorTime <= maxTimeRatio)});
  PrintRow({"start-up to first damage of the window: game" + of, Milliseconds(gameDamage), "",
            Row::Verdict::Info});
  PrintRow({"start-up to first damage of the window: floor" + of, Milliseconds(floorDamage), "",
            Row::Verdict::Info});
  PrintRow({"first damage time ratio game/floor", Fixed(gameDamage / floorDamage, 3), "",
            Row::Verdict::Info});
  PrintRow(
      {"peak resident memory: game" + of, Fixed(gameMemory, 1) + " MiB", "", Row::Verdict::Info});
  PrintRow(
      {"peak resident memory: floor" + of, Fixed(floorMemory, 1) + " MiB", "", Row::Verdict::Info});
  PrintRow({"peak memory ratio game/floor", Fixed(gameMemory / floorMemory, 3),
            "<= " + Fixed(maxMemoryRatio, 2),
            VerdictOf(gameMemory / floorMemory <= maxMemoryRatio)});
}

void Run(const std::string& gamePath, const std::string& floorPath, int runs) {
  XvfbServer server(1024, 768, 24);
  XConnection x(server.display());
  // Must exist before the first program starts, as it learns of a window's mapping only while it
  // listens. Being declared after the server, both connections are closed before the server object
  // is destroyed.
  ScreenDamage damage(server.display());
  const std::vector<std::string> environment = EnvironmentWith(
      {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"});
  // The title is what WaitForFirstFrame is given to find the window by, so it has to change
  // together with the program's own.
  Program game{gamePath, "Vorzen!!Tessavond", {}, {}, {}};
  Program floor{floorPath, "Tessavond floor", {}, {}, {}};
  // One unmeasured start of each fills the page cache and the font cache.
  StartAndClose(x.get(), damage, game, environment);
  StartAndClose(x.get(), damage, floor, environment);
  for (int run = 0; run < runs; ++run) {
    // Alternating which goes first leaves no order effect on either.
    Program& first = run % 2 ? floor : game;
    // Run 0 starts the game first, run 1 the floor, run 2 the game again. With an even number of
    // runs each leads equally often. The references keep every result with its own program
    // whichever went first.
    Program& second = run % 2 ? game : floor;
    Record(first, StartAndClose(x.get(), damage, first, environment));
    Record(second, StartAndClose(x.get(), damage, second, environment));
    // Progress goes to standard error, as standard output holds only table rows. Both programs
    // have just been recorded, so back() is this run's figure in each list.
    std::fprintf(stderr,
                 "bench_startup: run %d: game %.1f ms (damage %.1f ms) %.1f MiB, "
                 "floor %.1f ms (damage %.1f ms) %.1f MiB\n",
                 run + 1, game.startMilliseconds.back(), game.damageMilliseconds.back(),
                 game.peakMiB.back(), floor.startMilliseconds.back(),
                 floor.damageMilliseconds.back(), floor.peakMiB.back());
  }
  PrintRows(game, floor, runs);
}

}  // namespace

int main(int argc, char** argv) {
  // BenchMain calls this only when the argument count matches the three names in the usage text,
  // so indices 0 to 2 exist. Adding or removing a name there means changing the indices here too.
  return BenchMain(argc, argv, "<game> <floor> <runs>", [](char** arguments) {
    Run(arguments[0], arguments[1], std::atoi(arguments[2]));
  });
}
