/*
 * Reads CPU time and context switches from the /proc entries of a process's threads, either summed
 * or thread by thread. The counters are running totals, so the cost of an interval is a later
 * reading minus an earlier one.
 */
#include "process_usage.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// The first field of schedstat: time spent on a CPU, in nanoseconds.
long long CpuNanoseconds(const std::filesystem::path& task) {
  std::ifstream in(task / "schedstat");
  // Stays 0 when the file cannot be opened, as when the thread ends after being listed.
  long long onCpu = 0;
  in >> onCpu;
  return onCpu;
}

long long ContextSwitches(const std::filesystem::path& task) {
  std::ifstream in(task / "status");
  long long total = 0;
  std::string line;
  while (std::getline(in, line)) {
    // A stream for each line keeps a failed number, as in "State: S", from stopping the lines
    // after it.
    std::istringstream fields(line);
    std::string name;
    long long count = 0;
    fields >> name >> count;
    // Both kinds count: 120 voluntary and 5 nonvoluntary switches make 125.
    if (name == "voluntary_ctxt_switches:" || name == "nonvoluntary_ctxt_switches:") total += count;
  }
  return total;
}

ProcessUsage UsageOf(const std::filesystem::path& task) {
  return {std::chrono::nanoseconds(CpuNanoseconds(task)), ContextSwitches(task)};
}

std::string NameOf(const std::filesystem::path& task) {
  std::ifstream in(task / "comm");
  std::string name;
  // Takes the whole line, since a thread's name may contain spaces.
  std::getline(in, name);
  return name;
}

std::filesystem::directory_iterator TasksOf(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  // With the error code a missing directory does not throw here, so the exception below can name
  // the process.
  std::filesystem::directory_iterator entries(tasks, error);
  if (error) throw std::runtime_error("the program " + std::to_string(pid) + " is gone");
  return entries;
}

}  // namespace

ProcessUsage ReadProcessUsage(pid_t pid) {
  ProcessUsage usage;
  // Only threads listed at this moment are summed; one that has already ended adds nothing.
  for (const auto& task : TasksOf(pid)) {
    const ProcessUsage thread = UsageOf(task.path());
    usage.cpuTime += thread.cpuTime;
    usage.contextSwitches += thread.contextSwitches;
  }
  return usage;
}

std::vector<ThreadUsage> ReadThreadUsage(pid_t pid) {
  std::vector<ThreadUsage> threads;
  for (const auto& task : TasksOf(pid)) {
    // Each directory under task is named by its thread id, so the file name converts straight to a
    // number.
    threads.push_back({static_cast<pid_t>(std::stoi(task.path().filename().string())),
                       NameOf(task.path()), UsageOf(task.path())});
  }
  return threads;
}

ProcessUsage operator-(const ProcessUsage& later, const ProcessUsage& earlier) {
  return {later.cpuTime - earlier.cpuTime, later.contextSwitches - earlier.contextSwitches};
}
