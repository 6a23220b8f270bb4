// What the running game costs while it waits and while the player cuts:
// CPU time and wake-ups of the real program over 10 s, read from /proc from
// outside. Idle (timer stopped, window shown) on the offscreen platform and
// under Xvfb, before and after a game; cutting under Xvfb, with the pointer
// and the button driven through XTest as a player's mouse would, beside the
// floor program and the floor doing the game's output (tenths of a second on
// the label, marks, cursor and knocks), each on an Xvfb of its own, all three
// driven by the same loop over the same 10 s.
//
// Usage: bench_cost <game> <floor> <runs>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "measured_process.h"
#include "process_usage.h"
#include "report.h"
#include "sound/sdl_cues_module.h"
#include "statistics.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kMeasured = 10s;
constexpr double kIdleCpuLimitMs = 5;
// Above what the toolkit alone costs under the same mouse: 0.5 % of one core
// over 10 s.
constexpr double kCuttingCpuAboveFloorMs = 50;
constexpr const char* kTitle = "Vorzen!!Tessavond";
// From F2 to half a second after "GO!!"; from the goal past the score to the reset.
constexpr auto kCountdown = 4500ms;
constexpr auto kResultAndReset = 10s;

// Where the knife works on the board: left of the long green onion's goal
// line at x = 200.
constexpr double kKnifeFrom = 40, kKnifeTo = 190, kKnifeY = 44;
constexpr double kPastTheGoal = 210;
// A move every 10 ms, as a mouse reports while it moves.
constexpr auto kMoveEvery = 10ms;
constexpr int kMovesPerPress = 20;
// Below the onion, where a mark shows on the bare board.
constexpr int kMarkProbeY = 70;
constexpr Rgb kMarkColour{255, 0, 0};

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

// One program over 10 s.
Cost MeasureIdle(pid_t pid) {
  const ProcessUsage before = ReadProcessUsage(pid);
  std::this_thread::sleep_for(kMeasured);
  return CostOf(ReadProcessUsage(pid) - before);
}

// Both programs over the same 10 s.
std::pair<Cost, Cost> MeasureIdle(pid_t first, pid_t second) {
  const ProcessUsage firstBefore = ReadProcessUsage(first);
  const ProcessUsage secondBefore = ReadProcessUsage(second);
  std::this_thread::sleep_for(kMeasured);
  return {CostOf(ReadProcessUsage(first) - firstBefore),
          CostOf(ReadProcessUsage(second) - secondBefore)};
}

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

// A window being cut, on the X server it lives on.
struct Driven {
  Display* display;
  Window window;
};

// Sweeps the knife to and fro over the board and cuts every 20th move, in
// every window at the same step.
void Cut(const std::vector<Driven>& windows, Clock::time_point until) {
  double x = kKnifeFrom, step = 3;
  int moves = 0;
  for (auto next = Clock::now(); next < until; next += kMoveEvery) {
    std::this_thread::sleep_until(next);
    if (x + step > kKnifeTo || x + step < kKnifeFrom) step = -step;
    x += step;
    const bool press = ++moves % kMovesPerPress == 0;
    for (const Driven& driven : windows) {
      MoveOverBoard(driven.display, driven.window, x, kKnifeY);
      if (press) ClickLeft(driven.display);
    }
  }
}

int MarksShown(Display* display, Window window) {
  const Rect row =
      InWindow(display, window,
               {kBoardInsideX, kBoardInsideY + kMarkProbeY, static_cast<int>(kKnifeTo) + 1, 1});
  const Picture picture = GrabArea(display, window, row);
  return static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), kMarkColour));
}

// The game's threads by what they do: the main thread runs the game and
// paints, Qt's xcb reader thread takes the X server's events off the socket,
// SDL's audio thread feeds the sound device while cues play.
enum class Role { Main, XcbReader, Audio, Other };
constexpr Role kRoles[] = {Role::Main, Role::XcbReader, Role::Audio, Role::Other};

const char* NameOf(Role role) {
  switch (role) {
    case Role::Main: return "main";
    case Role::XcbReader: return "xcb reader";
    case Role::Audio: return "SDL audio";
    case Role::Other: return "others";
  }
  return "";
}

Role RoleOf(const ThreadUsage& thread, pid_t pid) {
  if (thread.tid == pid) return Role::Main;
  if (thread.name == "QXcbEventQueue") return Role::XcbReader;
  if (thread.name.starts_with("SDLAudio")) return Role::Audio;
  return Role::Other;
}

using ThreadCosts = std::map<Role, Cost>;

// A thread that started during the 10 s counts from nothing; one that ended
// is not seen at the end and counts nothing (SDL's audio thread lives as
// long as the cues keep coming, so it stays).
ThreadCosts CostsByRole(pid_t pid, const std::vector<ThreadUsage>& before,
                        const std::vector<ThreadUsage>& after) {
  ThreadCosts costs;
  for (const ThreadUsage& thread : after) {
    ProcessUsage used = thread.usage;
    const auto earlier = std::find_if(before.begin(), before.end(),
                                      [&](const ThreadUsage& t) { return t.tid == thread.tid; });
    if (earlier != before.end()) used = used - earlier->usage;
    Cost& cost = costs[RoleOf(thread, pid)];
    cost.cpuMs += CostOf(used).cpuMs;
    cost.wakeUps += used.contextSwitches;
  }
  return costs;
}

Cost Total(const ThreadCosts& costs) {
  Cost total;
  for (const auto& [role, cost] : costs) {
    total.cpuMs += cost.cpuMs;
    total.wakeUps += cost.wakeUps;
  }
  return total;
}

// The floor program, shown and quiet on its own X server, ready to be cut
// beside the game.
struct Floor {
  pid_t pid;
  Driven window;
};

struct Cutting {
  ThreadCosts game, floor, output;
};

// Game, floor and the floor doing the game's output over the same 10 s, each
// on its own X server, the same moves and presses sent to all by one loop.
Cutting CutAll(pid_t game, Driven gameWindow, const Floor& floor, const Floor& output) {
  const std::vector<ThreadUsage> gameBefore = ReadThreadUsage(game);
  const std::vector<ThreadUsage> floorBefore = ReadThreadUsage(floor.pid);
  const std::vector<ThreadUsage> outputBefore = ReadThreadUsage(output.pid);
  Cut({gameWindow, floor.window, output.window}, Clock::now() + kMeasured);
  const std::vector<ThreadUsage> gameAfter = ReadThreadUsage(game);
  const std::vector<ThreadUsage> floorAfter = ReadThreadUsage(floor.pid);
  const std::vector<ThreadUsage> outputAfter = ReadThreadUsage(output.pid);
  return {CostsByRole(game, gameBefore, gameAfter), CostsByRole(floor.pid, floorBefore, floorAfter),
          CostsByRole(output.pid, outputBefore, outputAfter)};
}

struct GameRun {
  Cost offscreenIdle, idle, idleAfterGame;
  Cutting cutting;
};

// Beside an idle game on the offscreen platform, the game under Xvfb: idle,
// then F2 and, once the countdown is over, 10 s of cutting beside the floor
// and the floor doing the game's output; then past the goal, and idle again
// once the result has been shown and the game reset.
GameRun PlayGame(Display* display, const std::vector<std::string>& environment,
                 const std::string& game, const Floor& floor, const Floor& output) {
  MeasuredProcess offscreen({game}, EnvironmentWith({"QT_QPA_PLATFORM=offscreen"}));
  MeasuredProcess program({game}, environment);
  const Window window = WaitForFirstFrame(display, kTitle, program, 20s).window;
  WaitUntilQuiet(offscreen.pid());
  WaitUntilQuiet(program.pid());
  GameRun run;
  std::tie(run.offscreenIdle, run.idle) = MeasureIdle(offscreen.pid(), program.pid());
  FocusWindow(display, window);
  PressKey(display, XK_F2);
  std::this_thread::sleep_for(kCountdown);
  run.cutting = CutAll(program.pid(), {display, window}, floor, output);
  if (MarksShown(display, window) == 0) {
    throw std::runtime_error("the presses left no cut mark: the game did not cut");
  }
  MoveOverBoard(display, window, kPastTheGoal, kKnifeY);
  std::this_thread::sleep_for(kResultAndReset);
  run.idleAfterGame = MeasureIdle(program.pid());
  RequestClose(display, window);
  program.waitForEnd(10s);
  return run;
}

// The floor started on its own X server, shown, quiet and focused; killed
// with its process when a run fails.
class FloorProgram {
 public:
  FloorProgram(Display* display, const std::vector<std::string>& environment,
               const std::vector<std::string>& command)
      : display_(display), program_(command, environment) {
    window_ = WaitForFirstFrame(display, "Tessavond floor", program_, 20s).window;
    WaitUntilQuiet(program_.pid());
    FocusWindow(display, window_);
  }

  Floor floor() const { return {program_.pid(), {display_, window_}}; }
  void close() {
    RequestClose(display_, window_);
    program_.waitForEnd(10s);
  }

 private:
  Display* display_;
  MeasuredProcess program_;
  Window window_ = 0;
};

void PrintIdleRows(const char* where, const Costs& idle, int runs) {
  const double cpu = Median(idle.cpuMs);
  PrintRow({std::string("idle 10 s, ") + where + ": CPU (median of " + std::to_string(runs) + ")",
            Milliseconds(cpu), "< 5 ms", VerdictOf(cpu < kIdleCpuLimitMs)});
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

// What the cutting runs gave, each figure a list of one per run.
struct CuttingFigures {
  std::vector<double> gameCpuMs, floorCpuMs, aboveFloorMs, gameWakeUps, floorWakeUps;
  std::vector<double> outputAboveFloorMs, gameAboveOutputMs;
  std::map<Role, std::vector<double>> threadCpuMs, threadWakeUps;

  void add(const Cutting& run) {
    const Cost game = Total(run.game), floor = Total(run.floor), output = Total(run.output);
    gameCpuMs.push_back(game.cpuMs);
    floorCpuMs.push_back(floor.cpuMs);
    aboveFloorMs.push_back(game.cpuMs - floor.cpuMs);
    outputAboveFloorMs.push_back(output.cpuMs - floor.cpuMs);
    gameAboveOutputMs.push_back(game.cpuMs - output.cpuMs);
    gameWakeUps.push_back(static_cast<double>(game.wakeUps));
    floorWakeUps.push_back(static_cast<double>(floor.wakeUps));
    for (const Role role : kRoles) {
      const auto cost = run.game.find(role);
      const Cost used = cost == run.game.end() ? Cost{} : cost->second;
      threadCpuMs[role].push_back(used.cpuMs);
      threadWakeUps[role].push_back(static_cast<double>(used.wakeUps));
    }
  }
};

// A median of per-run differences, with the least and the most of them:
// "+ 0.62 % of a core (61.6 ms; runs 58.0 to 75.0 ms)".
std::string DescribeDifference(const std::vector<double>& milliseconds) {
  const double median = Median(milliseconds);
  const auto [least, most] = std::minmax_element(milliseconds.begin(), milliseconds.end());
  return SignedPercent(median) + " of a core (" + Fixed(median, 1) + " ms; runs " +
         Fixed(*least, 1) + " to " + Fixed(*most, 1) + " ms)";
}

// "main 140.2 ms 1500, xcb reader 50.1 ms 2000, all 190.3 ms 3500 wake-ups".
std::string DescribeThreads(const ThreadCosts& costs) {
  std::string text;
  for (const auto& [role, cost] : costs) {
    text += std::string(NameOf(role)) + " " + Milliseconds(cost.cpuMs) + " " +
            std::to_string(cost.wakeUps) + ", ";
  }
  const Cost total = Total(costs);
  return text + "all " + Milliseconds(total.cpuMs) + " " + std::to_string(total.wakeUps) +
         " wake-ups";
}

std::string DescribeRun(int run, const GameRun& gameRun) {
  const Cutting& cutting = gameRun.cutting;
  return "bench_cost: run " + std::to_string(run) + ": idle offscreen " +
         Milliseconds(gameRun.offscreenIdle.cpuMs) + " " +
         std::to_string(gameRun.offscreenIdle.wakeUps) + " wake-ups, Xvfb " +
         Milliseconds(gameRun.idle.cpuMs) + " " + std::to_string(gameRun.idle.wakeUps) +
         ", after a game " + Milliseconds(gameRun.idleAfterGame.cpuMs) + " " +
         std::to_string(gameRun.idleAfterGame.wakeUps) + "; cutting, all at once: game " +
         DescribeThreads(cutting.game) + "; floor " + DescribeThreads(cutting.floor) +
         "; floor doing the game's output " + DescribeThreads(cutting.output) +
         "; game above the floor " +
         Milliseconds(Total(cutting.game).cpuMs - Total(cutting.floor).cpuMs) + "\n";
}

// The verdict is the median of each run's difference, game minus floor, both
// cut over the same 10 s: what the shared machine's load does to the toolkit
// in that moment it does to both, and cancels in the difference, where the
// floor alone moves by more than the target from one minute to the next; the
// median then leaves out a run in which only one of them was held up.
void PrintCuttingRows(const CuttingFigures& figures, int runs) {
  const std::string of = " (median of " + std::to_string(runs) + ")";
  PrintRow({"cutting 10 s, Xvfb: game CPU" + of, CpuOfCutting(Median(figures.gameCpuMs)), "",
            Row::Verdict::Info});
  PrintRow({"cutting 10 s, Xvfb: floor CPU, same moves and presses" + of,
            CpuOfCutting(Median(figures.floorCpuMs)), "", Row::Verdict::Info});
  const std::string differences = " (median of " + std::to_string(runs) + " runs' differences)";
  PrintRow({"cutting 10 s, Xvfb: game CPU above the floor, both at once" + differences,
            DescribeDifference(figures.aboveFloorMs), "<= + 0.5 % of a core",
            VerdictOf(Median(figures.aboveFloorMs) <= kCuttingCpuAboveFloorMs)});
  PrintRow(
      {"cutting 10 s, Xvfb: the game's output alone (tenths on the label, marks, cursor, "
       "knocks) above the floor, all at once" +
           differences,
       DescribeDifference(figures.outputAboveFloorMs), "", Row::Verdict::Info});
  PrintRow({"cutting 10 s, Xvfb: game CPU above its output alone, all at once" + differences,
            DescribeDifference(figures.gameAboveOutputMs), "", Row::Verdict::Info});
  std::string byThread;
  for (const Role role : kRoles) {
    if (!byThread.empty()) byThread += "; ";
    byThread += std::string(NameOf(role)) + " " + Fixed(Median(figures.threadCpuMs.at(role)), 1) +
                " ms, " + Fixed(Median(figures.threadWakeUps.at(role)), 0);
  }
  PrintRow({"cutting 10 s, Xvfb: game CPU and wake-ups by thread" + of, byThread, "",
            Row::Verdict::Info});
  PrintRow({"cutting 10 s, Xvfb: wake-ups, game / floor" + of,
            Fixed(Median(figures.gameWakeUps), 0) + " / " + Fixed(Median(figures.floorWakeUps), 0),
            "", Row::Verdict::Info});
}

void Run(const std::string& game, const std::string& floor, int runs) {
  XvfbServer gameServer(1024, 768, 24);
  XvfbServer floorServer(1024, 768, 24);
  XvfbServer outputServer(1024, 768, 24);
  XConnection gameX(gameServer.display());
  XConnection floorX(floorServer.display());
  XConnection outputX(outputServer.display());
  const std::string soundModule =
      (std::filesystem::path(game).parent_path() / sound::kSdlCuesModuleName).string();
  const auto environmentOn = [](const XvfbServer& server) {
    return EnvironmentWith({"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb"});
  };
  Costs offscreenIdle, idle, idleAfterGame;
  CuttingFigures cutting;
  for (int run = 0; run < runs; ++run) {
    FloorProgram floorProgram(floorX.get(), environmentOn(floorServer), {floor, "--board"});
    FloorProgram outputProgram(outputX.get(), environmentOn(outputServer),
                               {floor, "--required", soundModule});
    const GameRun gameRun = PlayGame(gameX.get(), environmentOn(gameServer), game,
                                     floorProgram.floor(), outputProgram.floor());
    floorProgram.close();
    outputProgram.close();
    offscreenIdle.add(gameRun.offscreenIdle);
    idle.add(gameRun.idle);
    idleAfterGame.add(gameRun.idleAfterGame);
    cutting.add(gameRun.cutting);
    std::fputs(DescribeRun(run + 1, gameRun).c_str(), stderr);
  }
  PrintIdleRows("offscreen", offscreenIdle, runs);
  PrintIdleRows("Xvfb", idle, runs);
  PrintIdleRows("Xvfb, after a game", idleAfterGame, runs);
  PrintCuttingRows(cutting, runs);
}

}  // namespace

int main(int argc, char** argv) {
  return BenchMain(argc, argv, "<game> <floor> <runs>", [](char** arguments) {
    Run(arguments[0], arguments[1], std::atoi(arguments[2]));
  });
}
