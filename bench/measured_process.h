#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/xvfb/child_process.h"

// What the kernel reports of a program once it has ended.
struct EndedProcess {
  int waitStatus = 0;
  long peakResidentKiB = 0;
  std::chrono::microseconds cpuTime{0};
};

// A program started by a benchmark, with what the kernel reports of it once
// it has ended. It never outlives the benchmark (see ChildProcess).
class MeasuredProcess {
 public:
  // Runs argv[0] (a path) with exactly `environment`.
  MeasuredProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
      : child_(argv, environment) {}

  pid_t pid() const { return child_.pid(); }
  std::chrono::steady_clock::time_point started() const { return child_.started(); }

  // Nothing while the program still runs.
  std::optional<EndedProcess> ended();
  std::optional<EndedProcess> waitForEnd(std::chrono::milliseconds timeout);

 private:
  ChildProcess child_;
};

// This process's environment with `set` ("NAME=value") in place of any
// variable of the same name.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set);
