// Start-up of the game beside the floor program: wall time from fork to the
// first painted frame of the main window, seen from outside on a private
// Xvfb, and peak resident memory from wait4 once each has been closed by
// its close box. The two alternate, run after run.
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
#include "statistics.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

namespace {

using namespace std::chrono_literals;

constexpr double maxRatio = 1.10;

struct Program {
  std::string path;
  std::string title;
  std::vector<double> startMilliseconds;
  std::vector<double> peakMiB;
};

struct StartUp {
  double milliseconds = 0;
  double peakMiB = 0;
};

StartUp StartAndClose(Display* display, const Program& program,
                      const std::vector<std::string>& environment) {
  MeasuredProcess process({program.path}, environment);
  const FirstFrame frame = WaitForFirstFrame(display, program.title, process, 20s);
  const std::chrono::duration<double, std::milli> waited = frame.shown - process.started();
  RequestClose(display, frame.window);
  const auto ended = process.waitForEnd(10s);
  if (!ended) throw std::runtime_error(program.path + " still runs 10 s after its close box");
  if (!WIFEXITED(ended->waitStatus) || WEXITSTATUS(ended->waitStatus) != 0) {
    throw std::runtime_error(program.path + " did not exit cleanly when closed");
  }
  return {waited.count(), static_cast<double>(ended->peakResidentKiB) / 1024};
}

void Record(Program& program, const StartUp& run) {
  program.startMilliseconds.push_back(run.milliseconds);
  program.peakMiB.push_back(run.peakMiB);
}

void PrintRows(const Program& game, const Program& floor, int runs) {
  const double gameTime = Median(game.startMilliseconds);
  const double floorTime = Median(floor.startMilliseconds);
  const double gameMemory = Median(game.peakMiB);
  const double floorMemory = Median(floor.peakMiB);
  const std::string of = " (median of " + std::to_string(runs) + ", Xvfb)";
  PrintRow({"start-up to first frame: game" + of, Milliseconds(gameTime), "", Row::Verdict::Info});
  PrintRow(
      {"start-up to first frame: floor" + of, Milliseconds(floorTime), "", Row::Verdict::Info});
  PrintRow({"start-up time ratio game/floor", Fixed(gameTime / floorTime, 3),
            "<= " + Fixed(maxRatio, 2), VerdictOf(gameTime / floorTime <= maxRatio)});
  PrintRow(
      {"peak resident memory: game" + of, Fixed(gameMemory, 1) + " MiB", "", Row::Verdict::Info});
  PrintRow(
      {"peak resident memory: floor" + of, Fixed(floorMemory, 1) + " MiB", "", Row::Verdict::Info});
  PrintRow({"peak memory ratio game/floor", Fixed(gameMemory / floorMemory, 3),
            "<= " + Fixed(maxRatio, 2), VerdictOf(gameMemory / floorMemory <= maxRatio)});
}

void Run(const std::string& gamePath, const std::string& floorPath, int runs) {
  XvfbServer server(1024, 768, 24);
  XConnection x(server.display());
  const std::vector<std::string> environment = EnvironmentWith(
      {"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"});
  Program game{gamePath, "Vorzen!!Tessavond", {}, {}};
  Program floor{floorPath, "Tessavond floor", {}, {}};
  // One unmeasured start of each fills the page cache and the font cache.
  StartAndClose(x.get(), game, environment);
  StartAndClose(x.get(), floor, environment);
  for (int run = 0; run < runs; ++run) {
    // Alternating which goes first leaves no order effect on either.
    Program& first = run % 2 ? floor : game;
    Program& second = run % 2 ? game : floor;
    Record(first, StartAndClose(x.get(), first, environment));
    Record(second, StartAndClose(x.get(), second, environment));
    std::fprintf(stderr, "bench_startup: run %d: game %.1f ms %.1f MiB, floor %.1f ms %.1f MiB\n",
                 run + 1, game.startMilliseconds.back(), game.peakMiB.back(),
                 floor.startMilliseconds.back(), floor.peakMiB.back());
  }
  PrintRows(game, floor, runs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <game> <floor> <runs>\n", argv[0]);
    return 2;
  }
  try {
    Run(argv[1], argv[2], std::atoi(argv[3]));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "bench_startup: %s\n", failure.what());
    return 1;
  }
  return 0;
}
