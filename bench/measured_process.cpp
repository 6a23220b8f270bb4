#include "measured_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

std::string NameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

EndedProcess EndedFrom(int status, const rusage& usage) {
  const auto toMicroseconds = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return {status, usage.ru_maxrss, toMicroseconds(usage.ru_utime) + toMicroseconds(usage.ru_stime)};
}

}  // namespace

MeasuredProcess::MeasuredProcess(const std::vector<std::string>& argv,
                                 const std::vector<std::string>& environment) {
  std::vector<char*> args = NullTerminated(argv);
  std::vector<char*> envp = NullTerminated(environment);
  // A failed exec reports its errno through this pipe; a successful one
  // closes it, so the read below returns nothing.
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(strerror(errno)));
  const pid_t parent = getpid();
  started_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    execve(args[0], args.data(), envp.data());
    const int error = errno;
    (void)!write(errorPipe[1], &error, sizeof error);
    _exit(127);
  }
  const int forkError = errno;
  close(errorPipe[1]);
  if (pid_ < 0) {
    close(errorPipe[0]);
    throw std::runtime_error("fork: " + std::string(strerror(forkError)));
  }
  int execError = 0;
  ssize_t got;
  do got = read(errorPipe[0], &execError, sizeof execError);
  while (got < 0 && errno == EINTR);
  close(errorPipe[0]);
  if (got > 0) {
    waitForEnd(std::chrono::seconds(5));
    throw std::runtime_error("cannot start " + argv[0] + ": " + strerror(execError));
  }
}

MeasuredProcess::~MeasuredProcess() {
  if (ended_) return;
  kill(pid_, SIGKILL);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

std::optional<EndedProcess> MeasuredProcess::ended() {
  if (ended_) return ended_;
  int status = 0;
  rusage usage{};
  if (wait4(pid_, &status, WNOHANG, &usage) == pid_) ended_ = EndedFrom(status, usage);
  return ended_;
}

std::optional<EndedProcess> MeasuredProcess::waitForEnd(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ended();
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable(*entry);
    const bool replaced = std::any_of(set.begin(), set.end(), [&](const std::string& s) {
      return NameOf(s) == NameOf(variable);
    });
    if (!replaced) result.push_back(variable);
  }
  result.insert(result.end(), set.begin(), set.end());
  return result;
}
