/*
 * Turns the exit status and rusage of a finished child into an EndedProcess, and builds the
 * environment to start one with.
 */
#include "measured_process.h"

#include <algorithm>

namespace {

std::string NameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

EndedProcess EndedFrom(int status, const rusage& usage) {
  const auto toMicroseconds = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  // CPU time is user plus system: 1.2 s and 0.3 s give 1500000 microseconds.
  return {status, usage.ru_maxrss, toMicroseconds(usage.ru_utime) + toMicroseconds(usage.ru_stime)};
}

}  // namespace

std::optional<EndedProcess> MeasuredProcess::ended() {
  const std::optional<int> status = child_.exitStatus();
  if (!status) return std::nullopt;
  return EndedFrom(*status, *child_.usage());
}

// A timeout is no error here: ended() looks again and gives nothing if the child still runs.
std::optional<EndedProcess> MeasuredProcess::waitForEnd(std::chrono::milliseconds timeout) {
  child_.waitForExit(timeout);
  return ended();
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set) {
  std::vector<std::string> names(set.size());
  std::transform(set.begin(), set.end(), names.begin(), NameOf);
  // Dropping the inherited names first keeps "A=1" from standing beside an older "A=2".
  std::vector<std::string> result = CurrentEnvironmentWithout(names);
  result.insert(result.end(), set.begin(), set.end());
  return result;
}
