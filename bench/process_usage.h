#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// What a running program has used so far, summed over all its threads.
struct ProcessUsage {
  // From the scheduler's own account (schedstat), exact to the nanosecond;
  // utime + stime of /proc/PID/stat count only in 10 ms clock ticks.
  std::chrono::nanoseconds cpuTime{0};
  // Voluntary and involuntary context switches: every wake-up of every
  // thread counts at least one.
  long long contextSwitches = 0;
};

// Throws when the program is gone.
ProcessUsage ReadProcessUsage(pid_t pid);

// One thread of a running program, named as the kernel names it (comm).
struct ThreadUsage {
  pid_t tid = 0;
  std::string name;
  ProcessUsage usage;
};

// Every thread the program has now; throws when the program is gone.
std::vector<ThreadUsage> ReadThreadUsage(pid_t pid);

ProcessUsage operator-(const ProcessUsage& later, const ProcessUsage& earlier);
