// What the running game costs while it waits and while the player cuts:
// CPU time and wake-ups of the real program over 10 s, read from /proc from
// outside. Idle (timer stopped, window shown) on the offscreen platform and
// under Xvfb, before and after a game; cutting under Xvfb, with the pointer
// and the button driven through XTest as a player's mouse would, beside the
// floor program driven the same way, alternating.
//
// Usage: bench_cost <game> <floor> <runs>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "measured_process.h"
#include "process_usage.h"
#include "report.h"
#include "statistics.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto measured = 10s;
constexpr double idleCpuLimitMs = 5;
// Above what the toolkit alone costs under the same mouse: 0.5 % of one core
// over 10 s.
constexpr double cuttingCpuAboveFloorMs = 50;
constexpr const char* title = "Vorzen!!Tessavond";
// From F2 to half a second after "GO!!"; from the goal past the score to the reset.
constexpr auto countdown = 4500ms;
constexpr auto resultAndReset = 10s;

// Where the knife works on the board: left of the long green onion's goal
// line at x = 200.
constexpr double knifeFrom = 40, knifeTo = 190, knifeY = 44;
constexpr double pastTheGoal = 210;
// A move every 10 ms, as a mouse reports while it moves.
constexpr auto moveEvery = 10ms;
constexpr int movesPerPress = 20;
// Below the onion, where a mark shows on the bare board.
constexpr int markProbeY = 70;
constexpr Rgb markColour{255, 0, 0};

struct Cost {
  double cpuMs = 0;
  long long wakeUps = 0;
};

struct Costs {
  std::vector<double> cpuMs;
  long long mostWakeUps = 0;

  void add(const Cost& cost) {
    cpuMs.push_back(cost.cpuMs);
    mostWakeUps = std::max(mostWakeUps, cost.wakeUps);
  }
};

Cost CostOf(const ProcessUsage& used) {
  return {std::chrono::duration<double, std::milli>(used.cpuTime).count(), used.contextSwitches};
}

Cost Measure(pid_t pid, const std::function<void(Clock::time_point)>& during) {
  const ProcessUsage before = ReadProcessUsage(pid);
  during(Clock::now() + measured);
  return CostOf(ReadProcessUsage(pid) - before);
}

// Both programs over the same 10 s.
std::pair<Cost, Cost> MeasureIdle(pid_t first, pid_t second) {
  const ProcessUsage firstBefore = ReadProcessUsage(first);
  const ProcessUsage secondBefore = ReadProcessUsage(second);
  std::this_thread::sleep_for(measured);
  return {CostOf(ReadProcessUsage(first) - firstBefore),
          CostOf(ReadProcessUsage(second) - secondBefore)};
}

void Wait(Clock::time_point until) { std::this_thread::sleep_until(until); }

// Start-up is over once the program has used no CPU for half a second, or
// after 3 s whatever it does.
void WaitUntilQuiet(pid_t pid) {
  const auto deadline = Clock::now() + 3s;
  ProcessUsage last = ReadProcessUsage(pid);
  for (int quietPolls = 0; quietPolls < 5 && Clock::now() < deadline;) {
    std::this_thread::sleep_for(100ms);
    const ProcessUsage now = ReadProcessUsage(pid);
    quietPolls = now.cpuTime == last.cpuTime ? quietPolls + 1 : 0;
    last = now;
  }
}

// Sweeps the knife to and fro over the board and cuts every 20th move.
void Cut(Display* display, Window window, Clock::time_point until) {
  double x = knifeFrom, step = 3;
  int moves = 0;
  for (auto next = Clock::now(); next < until; next += moveEvery) {
    std::this_thread::sleep_until(next);
    if (x + step > knifeTo || x + step < knifeFrom) step = -step;
    x += step;
    MoveOverBoard(display, window, x, knifeY);
    if (++moves % movesPerPress == 0) ClickLeft(display);
  }
}

int MarksShown(Display* display, Window window) {
  const Rect row =
      InWindow(display, window,
               {kBoardInsideX, kBoardInsideY + markProbeY, static_cast<int>(knifeTo) + 1, 1});
  const Picture picture = GrabArea(display, window, row);
  return static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), markColour));
}

struct GameRun {
  Cost offscreenIdle, idle, cutting, idleAfterGame;
};

// Beside an idle game on the offscreen platform, the game under Xvfb: idle,
// then F2 and, once the countdown is over, 10 s of cutting; then past the
// goal, and idle again once the result has been shown and the game reset.
GameRun PlayGame(Display* display, const std::vector<std::string>& environment,
                 const std::string& game) {
  MeasuredProcess offscreen({game}, EnvironmentWith({"QT_QPA_PLATFORM=offscreen"}));
  MeasuredProcess program({game}, environment);
  const Window window = WaitForFirstFrame(display, title, program, 20s).window;
  WaitUntilQuiet(offscreen.pid());
  WaitUntilQuiet(program.pid());
  GameRun run;
  std::tie(run.offscreenIdle, run.idle) = MeasureIdle(offscreen.pid(), program.pid());
  FocusWindow(display, window);
  PressKey(display, XK_F2);
  std::this_thread::sleep_for(countdown);
  run.cutting =
      Measure(program.pid(), [&](Clock::time_point until) { Cut(display, window, until); });
  if (MarksShown(display, window) == 0) {
    throw std::runtime_error("the presses left no cut mark: the game did not cut");
  }
  MoveOverBoard(display, window, pastTheGoal, knifeY);
  std::this_thread::sleep_for(resultAndReset);
  run.idleAfterGame = Measure(program.pid(), Wait);
  RequestClose(display, window);
  program.waitForEnd(10s);
  return run;
}

Cost CutFloor(Display* display, const std::vector<std::string>& environment,
              const std::string& floor) {
  MeasuredProcess program({floor, "--board"}, environment);
  const Window window = WaitForFirstFrame(display, "Tessavond floor", program, 20s).window;
  WaitUntilQuiet(program.pid());
  FocusWindow(display, window);
  const Cost cutting =
      Measure(program.pid(), [&](Clock::time_point until) { Cut(display, window, until); });
  RequestClose(display, window);
  program.waitForEnd(10s);
  return cutting;
}

void PrintIdleRows(const char* where, const Costs& idle, int runs) {
  const double cpu = Median(idle.cpuMs);
  PrintRow({std::string("idle 10 s, ") + where + ": CPU (median of " + std::to_string(runs) + ")",
            Milliseconds(cpu), "< 5 ms", VerdictOf(cpu < idleCpuLimitMs)});
  PrintRow(
      {std::string("idle 10 s, ") + where + ": wake-ups (most of " + std::to_string(runs) + ")",
       std::to_string(idle.mostWakeUps), "0 (no timer wake-ups)",
       VerdictOf(idle.mostWakeUps == 0)});
}

std::string CpuOfCutting(double milliseconds) {
  return Milliseconds(milliseconds) + " = " + Fixed(milliseconds / 100, 2) + " % of a core";
}

// A difference of CPU over 10 s as a share of one core, with its sign.
std::string SignedPercent(double milliseconds) {
  return (milliseconds < 0 ? "- " : "+ ") + Fixed(std::abs(milliseconds) / 100, 2) + " %";
}

void Run(const std::string& game, const std::string& floor, int runs) {
  XvfbServer server(1024, 768, 24);
  XConnection x(server.display());
  const std::vector<std::string> environment =
      EnvironmentWith({"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb"});
  Costs offscreenIdle, idle, idleAfterGame, cutting, floorCutting;
  for (int run = 0; run < runs; ++run) {
    Cost floorRun;
    if (run % 2) floorRun = CutFloor(x.get(), environment, floor);
    const GameRun gameRun = PlayGame(x.get(), environment, game);
    if (run % 2 == 0) floorRun = CutFloor(x.get(), environment, floor);
    offscreenIdle.add(gameRun.offscreenIdle);
    idle.add(gameRun.idle);
    idleAfterGame.add(gameRun.idleAfterGame);
    cutting.add(gameRun.cutting);
    floorCutting.add(floorRun);
    std::fprintf(stderr,
                 "bench_cost: run %d: idle offscreen %.3f ms %lld wake-ups, Xvfb %.3f ms %lld, "
                 "after a game %.3f ms %lld; cutting game %.1f ms %lld wake-ups, floor %.1f ms "
                 "%lld\n",
                 run + 1, gameRun.offscreenIdle.cpuMs, gameRun.offscreenIdle.wakeUps,
                 gameRun.idle.cpuMs, gameRun.idle.wakeUps, gameRun.idleAfterGame.cpuMs,
                 gameRun.idleAfterGame.wakeUps, gameRun.cutting.cpuMs, gameRun.cutting.wakeUps,
                 floorRun.cpuMs, floorRun.wakeUps);
  }
  PrintIdleRows("offscreen", offscreenIdle, runs);
  PrintIdleRows("Xvfb", idle, runs);
  PrintIdleRows("Xvfb, after a game", idleAfterGame, runs);
  const std::string of = " (median of " + std::to_string(runs) + ")";
  const double gameCpu = Median(cutting.cpuMs);
  const double floorCpu = Median(floorCutting.cpuMs);
  PrintRow({"cutting 10 s, Xvfb: game CPU" + of,
            CpuOfCutting(gameCpu) + ", floor " + SignedPercent(gameCpu - floorCpu),
            "<= floor + 0.5 % of a core", VerdictOf(gameCpu <= floorCpu + cuttingCpuAboveFloorMs)});
  PrintRow({"cutting 10 s, Xvfb: floor CPU, same moves and presses" + of, CpuOfCutting(floorCpu),
            "", Row::Verdict::Info});
}

}  // namespace

int main(int argc, char** argv) {
  return BenchMain(argc, argv, "<game> <floor> <runs>", [](char** arguments) {
    Run(arguments[0], arguments[1], std::atoi(arguments[2]));
  });
}
