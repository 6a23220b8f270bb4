// The game's clock on the real timer, in process: the wall time of the 200
// ticks of a cutting phase at 100 ms, on an idle machine and with every core
// kept busy by spinning processes, runs alternating.
//
// Usage: bench_clock <runs>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "forms/timer.h"
#include "report.h"
#include "statistics.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int ticks = 200;
constexpr int intervalMs = 100;
constexpr double idealSeconds = ticks * intervalMs / 1000.0;

// One spinning process per core, ended when the scope ends; each also dies
// with the benchmark.
class BusyCores {
 public:
  BusyCores() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long core = 0; core < cores; ++core) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        [[maybe_unused]] volatile unsigned long sink = 0;
        for (unsigned long spin = 0;; ++spin) sink = spin;
      }
      if (pid < 0) throw std::runtime_error("fork failed");
      spinners_.push_back(pid);
    }
    // Let the scheduler spread them before the clock starts.
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  ~BusyCores() {
    for (const pid_t pid : spinners_) kill(pid, SIGKILL);
    for (const pid_t pid : spinners_) waitpid(pid, nullptr, 0);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::vector<pid_t> spinners_;
};

struct ClockRun {
  double seconds = 0;
  double shortestGapMs = 0;
};

// From setting the interval, as "GO!!" does, to the 200th tick.
ClockRun TwoHundredTicks() {
  forms::Timer timer("Timer1");
  std::vector<Clock::time_point> at;
  at.reserve(ticks);
  QEventLoop loop;
  timer.onTimer = [&] {
    at.push_back(Clock::now());
    if (at.size() == ticks) {
      timer.setInterval(0);
      loop.quit();
    }
  };
  const Clock::time_point start = Clock::now();
  timer.setInterval(intervalMs);
  loop.exec();
  ClockRun run{std::chrono::duration<double>(at.back() - start).count(), intervalMs};
  for (std::size_t i = 1; i < at.size(); ++i) {
    run.shortestGapMs = std::min(run.shortestGapMs, Milliseconds(at[i] - at[i - 1]).count());
  }
  return run;
}

Row ClockRow(const char* machine, const std::vector<double>& seconds, double tolerancePercent,
             int runs) {
  const double median = Median(seconds);
  const double offPercent = (median - idealSeconds) / idealSeconds * 100;
  return {std::string("clock: 200 ticks of 100 ms, ") + machine + " (median of " +
              std::to_string(runs) + ")",
          Fixed(median, 4) + " s (" + (offPercent >= 0 ? "+" : "") + Fixed(offPercent, 3) + " %)",
          "within " + Fixed(tolerancePercent, 1) + " % of 20 s",
          VerdictOf(std::abs(offPercent) <= tolerancePercent)};
}

void Run(int runs) {
  std::vector<double> idle, loaded;
  double shortestGapMs = intervalMs;
  for (int run = 0; run < runs; ++run) {
    const ClockRun quiet = TwoHundredTicks();
    ClockRun busy;
    {
      BusyCores cores;
      busy = TwoHundredTicks();
    }
    idle.push_back(quiet.seconds);
    loaded.push_back(busy.seconds);
    shortestGapMs = std::min({shortestGapMs, quiet.shortestGapMs, busy.shortestGapMs});
    std::fprintf(stderr, "bench_clock: run %d: idle %.4f s, loaded %.4f s\n", run + 1,
                 quiet.seconds, busy.seconds);
  }
  PrintRow(ClockRow("idle machine", idle, 0.2, runs));
  PrintRow(ClockRow("every core busy", loaded, 1.0, runs));
  PrintRow({"clock: shortest time between two ticks, all runs", Fixed(shortestGapMs, 2) + " ms",
            "> 50 ms (ticks never stacked)", VerdictOf(shortestGapMs > intervalMs / 2.0)});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return BenchMain(argc, argv, "<runs>", [](char** arguments) { Run(std::atoi(arguments[0])); });
}
