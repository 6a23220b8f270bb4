#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// What the kernel reports of a program once it has ended.
struct EndedProcess {
  int waitStatus = 0;
  long peakResidentKiB = 0;
  std::chrono::microseconds cpuTime{0};
};

// A program started by a benchmark and reaped with wait4, so that its peak
// resident memory and CPU time come from the kernel's own accounting. It
// never outlives the benchmark: the destructor kills and reaps it, and the
// kernel kills it when the benchmark dies.
class MeasuredProcess {
 public:
  // Runs argv[0] (a path) with exactly `environment`.
  MeasuredProcess(const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment);
  ~MeasuredProcess();
  MeasuredProcess(const MeasuredProcess&) = delete;
  MeasuredProcess& operator=(const MeasuredProcess&) = delete;

  pid_t pid() const { return pid_; }
  // When fork was called: the start of every wall time measured from outside.
  std::chrono::steady_clock::time_point started() const { return started_; }

  // Nothing while the program still runs.
  std::optional<EndedProcess> ended();
  std::optional<EndedProcess> waitForEnd(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::optional<EndedProcess> ended_;
};

// This process's environment with `set` ("NAME=value") in place of any
// variable of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set);
