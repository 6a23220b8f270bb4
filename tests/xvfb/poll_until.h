#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// Asks `done` every 20 ms until it says yes or `timeout` has passed; whether
// it said yes. For what another process or the X server does in its own time.
template <class Done>
bool PollUntil(std::chrono::milliseconds timeout, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// An input given again, and why, in the test's output: patience with the
// desktop's timing is on the record ("retry: ..."; make test repeats these
// lines after the run).
inline void NoteRetry(const std::string& what) {
  std::printf("retry: %s\n", what.c_str());
  std::fflush(stdout);
}
