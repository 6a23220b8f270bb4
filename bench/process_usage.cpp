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
  long long onCpu = 0;
  in >> onCpu;
  return onCpu;
}

long long ContextSwitches(const std::filesystem::path& task) {
  std::ifstream in(task / "status");
  long long total = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    long long count = 0;
    fields >> name >> count;
    if (name == "voluntary_ctxt_switches:" || name == "nonvoluntary_ctxt_switches:") total += count;
  }
  return total;
}

}  // namespace

ProcessUsage ReadProcessUsage(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  std::filesystem::directory_iterator entries(tasks, error);
  if (error) throw std::runtime_error("the program " + std::to_string(pid) + " is gone");
  ProcessUsage usage;
  for (const auto& task : entries) {
    usage.cpuTime += std::chrono::nanoseconds(CpuNanoseconds(task.path()));
    usage.contextSwitches += ContextSwitches(task.path());
  }
  return usage;
}

ProcessUsage operator-(const ProcessUsage& later, const ProcessUsage& earlier) {
  return {later.cpuTime - earlier.cpuTime, later.contextSwitches - earlier.contextSwitches};
}
