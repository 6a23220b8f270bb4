#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program started by the test. Whatever happens to the test (an exception,
// a crash, a kill by the test driver), the program does not outlive it: the
// destructor kills and reaps it, and the kernel kills it when the test dies.
class ChildProcess {
 public:
  // Runs argv[0], looked up on PATH, with exactly `environment`; its
  // standard output and error are appended to `output` when one is named.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& output = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // When fork was called: the start of every wall time measured from outside.
  std::chrono::steady_clock::time_point started() const { return started_; }

  // The wait status once the program has ended; nothing while it runs.
  std::optional<int> exitStatus();
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);
  // The kernel's account of what the program used, once it has ended.
  const std::optional<rusage>& usage() const { return usage_; }

 private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  std::optional<int> status_;
  std::optional<rusage> usage_;
};

// "exited with status 3", "killed by signal 11".
std::string DescribeWaitStatus(int status);

// Whether `program` is found on PATH, as ChildProcess looks it up.
bool OnPath(const std::string& program);

// Nothing when every program named is installed (on PATH); otherwise, for a
// test to skip with, which is not: "skipped: openbox is not installed".
std::optional<std::string> MissingProgram(const std::vector<std::string>& programs);

// This process's environment, minus every variable named in `drop`.
std::vector<std::string> CurrentEnvironmentWithout(const std::vector<std::string>& drop);
