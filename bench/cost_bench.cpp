// What the running game costs while it waits and while the player cuts:
// CPU time and wake-ups of the real program over 10 s, read from /proc from
// outside. Idle (timer stopped, window shown) on the offscreen platform and
// under Xvfb, before and after a game; cutting under Xvfb, with the pointer
// and the button driven through XTest as a player's mouse would, beside the
// floor program and the floor doing the game's output (tenths of a second on
// the label, marks, cursor and knocks), each on an Xvfb of its own, and
// beside them the game once more, playing through a private PulseAudio with
// a null sink, as a player's game would, where the first plays into SDL's
// dummy driver: all four driven by the same loop over the same 10 s.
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
#include "tests/unit/test_support.h"
#include "tests/xvfb/sound_server.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kMeasured = 10s;
constexpr double kIdleCpuLimitMs = 5;
// Above what the game's output alone costs with the toolkit under the same
// mouse: 0.5 % of one core over 10 s.
constexpr double kCuttingCpuAboveOutputMs = 50;
// Through the sound server above into the dummy driver: 0.3 % of one core.
constexpr double kCuttingCpuOnServerMs = 30;
constexpr double kMostAudioWakeUpsPerCue = 5;
constexpr const char* kTitle = "Vorzen!!Tessavond";
// From F2 to half a second after "GO!!"; from the goal past the score to the reset.
constexpr auto kCountdown = 4500ms;
constexpr auto kResultAndReset = 10s;

// Where the knife works on the board: left of the long green onion's goal
// line at x = 200.
constexpr double kKnifeFrom = 40, kKnifeTo = 190, kKnifeY = 44;
constexpr double kPastTheGoal = 210;
// A move every 10 ms, as a mouse reports while it moves, and a press every
// 21st: each of the 47 presses lands on a column of its own, as a player's
// cuts do.
constexpr auto kMoveEvery = 10ms;
constexpr int kMovesPerPress = 21;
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

// Sweeps the knife to and fro over the board and cuts every 21st move, in
// every window at the same step; the number of presses.
int Cut(const std::vector<Driven>& windows, Clock::time_point until) {
  double x = kKnifeFrom, step = 3;
  int moves = 0, presses = 0;
  for (auto next = Clock::now(); next < until; next += kMoveEvery) {
    std::this_thread::sleep_until(next);
    if (x + step > kKnifeTo || x + step < kKnifeFrom) step = -step;
    x += step;
    const bool press = ++moves % kMovesPerPress == 0;
    // Each window takes its turn first: the one served first is woken
    // while the others still wait for theirs.
    for (std::size_t turn = 0; turn < windows.size(); ++turn) {
      const Driven& driven = windows[(turn + static_cast<std::size_t>(moves)) % windows.size()];
      MoveOverBoard(driven.display, driven.window, x, kKnifeY);
      if (press) ClickLeft(driven.display);
    }
    presses += press ? 1 : 0;
  }
  return presses;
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
  ThreadCosts game, floor, output, onServer;
  int presses = 0;
};

// The game into the dummy driver, floor, the floor doing the game's output
// and the game through the sound server over the same 10 s, each on its own
// X server, the same moves and presses sent to all by one loop.
Cutting CutAll(const Floor& game, const Floor& floor, const Floor& output, const Floor& onServer) {
  const std::vector<const Floor*> programs{&game, &floor, &output, &onServer};
  std::vector<std::vector<ThreadUsage>> before;
  before.reserve(programs.size());
  for (const Floor* program : programs) before.push_back(ReadThreadUsage(program->pid));
  const int presses =
      Cut({game.window, floor.window, output.window, onServer.window}, Clock::now() + kMeasured);
  std::vector<ThreadCosts> costs;
  costs.reserve(programs.size());
  for (std::size_t i = 0; i < programs.size(); ++i) {
    costs.push_back(CostsByRole(programs[i]->pid, before[i], ReadThreadUsage(programs[i]->pid)));
  }
  return {costs[0], costs[1], costs[2], costs[3], presses};
}

struct GameRun {
  Cost offscreenIdle, idle, idleAfterGame;
  Cutting cutting;
};

// A game started on its own X server, shown and quiet.
class GameProgram {
 public:
  GameProgram(Display* display, const std::vector<std::string>& environment,
              const std::string& game)
      : display_(display), program_({game}, environment) {
    window_ = WaitForFirstFrame(display, kTitle, program_, 20s).window;
    WaitUntilQuiet(program_.pid());
  }

  Floor game() const { return {program_.pid(), {display_, window_}}; }
  // F2 and, after the countdown, cutting.
  void start() {
    FocusWindow(display_, window_);
    PressKey(display_, XK_F2);
  }
  void expectCut() const {
    if (MarksShown(display_, window_) == 0) {
      throw std::runtime_error("the presses left no cut mark: the game did not cut");
    }
  }
  void passTheGoal() const { MoveOverBoard(display_, window_, kPastTheGoal, kKnifeY); }
  void close() {
    RequestClose(display_, window_);
    program_.waitForEnd(10s);
  }

 private:
  Display* display_;
  MeasuredProcess program_;
  Window window_ = 0;
};

// Beside an idle game on the offscreen platform, the game under Xvfb: idle,
// then F2 and, once the countdown is over, 10 s of cutting beside the floor,
// the floor doing the game's output and the game on the sound server; then
// past the goal, and idle again once the result has been shown and the game
// reset.
GameRun PlayGame(GameProgram& program, GameProgram& onServer, const std::string& game,
                 const Floor& floor, const Floor& output) {
  MeasuredProcess offscreen({game}, EnvironmentWith({"QT_QPA_PLATFORM=offscreen"}));
  WaitUntilQuiet(offscreen.pid());
  GameRun run;
  std::tie(run.offscreenIdle, run.idle) = MeasureIdle(offscreen.pid(), program.game().pid);
  program.start();
  onServer.start();
  std::this_thread::sleep_for(kCountdown);
  run.cutting = CutAll(program.game(), floor, output, onServer.game());
  program.expectCut();
  onServer.expectCut();
  program.passTheGoal();
  onServer.passTheGoal();
  std::this_thread::sleep_for(kResultAndReset);
  run.idleAfterGame = MeasureIdle(program.game().pid);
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
  std::vector<double> onServerCpuMs, onServerAboveDummyMs, audioWakeUpsPerCue;
  std::map<Role, std::vector<double>> threadCpuMs, threadWakeUps, onServerThreadCpuMs,
      onServerThreadWakeUps;

  void add(const Cutting& run) {
    const Cost game = Total(run.game), floor = Total(run.floor), output = Total(run.output);
    const Cost onServer = Total(run.onServer);
    onServerCpuMs.push_back(onServer.cpuMs);
    onServerAboveDummyMs.push_back(onServer.cpuMs - game.cpuMs);
    audioWakeUpsPerCue.push_back(AudioWakeUps(run) / std::max(run.presses, 1));
    gameCpuMs.push_back(game.cpuMs);
    floorCpuMs.push_back(floor.cpuMs);
    aboveFloorMs.push_back(game.cpuMs - floor.cpuMs);
    outputAboveFloorMs.push_back(output.cpuMs - floor.cpuMs);
    gameAboveOutputMs.push_back(game.cpuMs - output.cpuMs);
    gameWakeUps.push_back(static_cast<double>(game.wakeUps));
    floorWakeUps.push_back(static_cast<double>(floor.wakeUps));
    for (const Role role : kRoles) {
      threadCpuMs[role].push_back(CostOf(run.game, role).cpuMs);
      threadWakeUps[role].push_back(static_cast<double>(CostOf(run.game, role).wakeUps));
      onServerThreadCpuMs[role].push_back(CostOf(run.onServer, role).cpuMs);
      onServerThreadWakeUps[role].push_back(
          static_cast<double>(CostOf(run.onServer, role).wakeUps));
    }
  }

  static Cost CostOf(const ThreadCosts& costs, Role role) {
    const auto cost = costs.find(role);
    return cost == costs.end() ? Cost{} : cost->second;
  }

  // The game on the server has no audio thread: its cues are handed over in
  // the main thread. What its sound costs in wake-ups is what it wakes beyond
  // the game on the dummy driver does without that one's SDL audio thread.
  static double AudioWakeUps(const Cutting& run) {
    const double dummyWithoutAudio =
        static_cast<double>(Total(run.game).wakeUps - CostOf(run.game, Role::Audio).wakeUps);
    return std::max(0.0, static_cast<double>(Total(run.onServer).wakeUps) - dummyWithoutAudio);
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
         "; game on PulseAudio " + DescribeThreads(cutting.onServer) + "; " +
         std::to_string(cutting.presses) + " presses" + "; game above the floor " +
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
            DescribeDifference(figures.aboveFloorMs), "", Row::Verdict::Info});
  PrintRow(
      {"cutting 10 s, Xvfb: the game's output alone (tenths on the label, marks, cursor, "
       "knocks) above the floor, all at once" +
           differences,
       DescribeDifference(figures.outputAboveFloorMs), "", Row::Verdict::Info});
  PrintRow({"cutting 10 s, Xvfb: game CPU above its output alone, all at once" + differences,
            DescribeDifference(figures.gameAboveOutputMs), "<= + 0.5 % of a core",
            VerdictOf(Median(figures.gameAboveOutputMs) <= kCuttingCpuAboveOutputMs)});
  PrintRow({"cutting 10 s, Xvfb, PulseAudio: game CPU" + of,
            CpuOfCutting(Median(figures.onServerCpuMs)), "", Row::Verdict::Info});
  PrintRow(
      {"cutting 10 s, Xvfb: game CPU on PulseAudio above the game on the dummy driver, "
       "both at once" +
           differences,
       DescribeDifference(figures.onServerAboveDummyMs), "<= + 0.3 % of a core",
       VerdictOf(Median(figures.onServerAboveDummyMs) <= kCuttingCpuOnServerMs)});
  PrintRow(
      {"cutting 10 s, PulseAudio: the sound's wake-ups per cue (beyond the dummy-driver "
       "game's without its SDL thread)" +
           of,
       Fixed(Median(figures.audioWakeUpsPerCue), 2), "<= 5",
       VerdictOf(Median(figures.audioWakeUpsPerCue) <= kMostAudioWakeUpsPerCue)});
  std::string byThread;
  for (const Role role : kRoles) {
    if (!byThread.empty()) byThread += "; ";
    byThread += std::string(NameOf(role)) + " " + Fixed(Median(figures.threadCpuMs.at(role)), 1) +
                " ms, " + Fixed(Median(figures.threadWakeUps.at(role)), 0);
  }
  PrintRow({"cutting 10 s, Xvfb: game CPU and wake-ups by thread" + of, byThread, "",
            Row::Verdict::Info});
  std::string onServerByThread;
  for (const Role role : kRoles) {
    if (!onServerByThread.empty()) onServerByThread += "; ";
    onServerByThread += std::string(NameOf(role)) + " " +
                        Fixed(Median(figures.onServerThreadCpuMs.at(role)), 1) + " ms, " +
                        Fixed(Median(figures.onServerThreadWakeUps.at(role)), 0);
  }
  PrintRow({"cutting 10 s, Xvfb, PulseAudio: game CPU and wake-ups by thread" + of,
            onServerByThread, "", Row::Verdict::Info});
  PrintRow({"cutting 10 s, Xvfb: wake-ups, game / floor" + of,
            Fixed(Median(figures.gameWakeUps), 0) + " / " + Fixed(Median(figures.floorWakeUps), 0),
            "", Row::Verdict::Info});
}

// The game as a player's desktop runs it: through the sound server, no
// audio driver chosen for SDL.
std::vector<std::string> OnServer(std::vector<std::string> environment, const SoundServer& sound) {
  for (const std::string& variable : sound.clientEnvironment()) {
    if (variable.starts_with("PULSE_SERVER=")) environment.push_back(variable);
  }
  environment.push_back("PULSE_COOKIE=" + sound.cookie().string());
  environment.emplace_back("SDL_AUDIODRIVER=");
  return EnvironmentWith(environment);
}

void Run(const std::string& game, const std::string& floor, int runs) {
  XvfbServer gameServer(1024, 768, 24);
  XvfbServer floorServer(1024, 768, 24);
  XvfbServer outputServer(1024, 768, 24);
  XvfbServer onServerServer(1024, 768, 24);
  XConnection gameX(gameServer.display());
  XConnection floorX(floorServer.display());
  XConnection outputX(outputServer.display());
  XConnection onServerX(onServerServer.display());
  const UnprivilegedRun user;
  const SoundServer sound(user);
  const std::string soundModule =
      (std::filesystem::path(game).parent_path() / sound::kSdlCuesModuleName).string();
  const auto variablesOn = [](const XvfbServer& server) {
    return std::vector<std::string>{"DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb"};
  };
  const auto environmentOn = [&](const XvfbServer& server) {
    return EnvironmentWith(variablesOn(server));
  };
  Costs offscreenIdle, idle, idleAfterGame;
  CuttingFigures cutting;
  for (int run = 0; run < runs; ++run) {
    FloorProgram floorProgram(floorX.get(), environmentOn(floorServer), {floor, "--board"});
    FloorProgram outputProgram(outputX.get(), environmentOn(outputServer),
                               {floor, "--required", soundModule});
    GameProgram program(gameX.get(), environmentOn(gameServer), game);
    GameProgram onServer(onServerX.get(), OnServer(variablesOn(onServerServer), sound), game);
    const GameRun gameRun =
        PlayGame(program, onServer, game, floorProgram.floor(), outputProgram.floor());
    program.close();
    onServer.close();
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
