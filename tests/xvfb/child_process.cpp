/*
 * Starts a program with fork and exec, follows it without blocking, and reaps it. The constructor
 * waits for the outcome of the exec and throws when the child reports a failure. exitStatus is
 * where a status gets stored: waitForExit polls it, and the destructor reads status_ to learn
 * whether a process is left to kill. The free functions help to decide whether a program can be
 * started and with which environment.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

// The pointers borrow the strings' own buffers, so `strings` must outlive the result and stay
// unchanged. Two strings give three pointers, the last one null, as exec expects.
std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Runs in the forked child until the exec. The test has a single thread, so
// the PATH search of execvpe cannot meet a lock held by another thread.
[[noreturn]] void ExecChild(pid_t parent, char** argv, char** envp, int errorPipe,
                            const char* output) {
  // Dies with the test; the check closes the race with a parent that died
  // before the request was made.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  if (output != nullptr) {
    // Both streams share this one open file. The descriptor itself closes at the exec, while the
    // copies made by dup2 stay open.
    const int fd = open(output, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) {
      const int error = errno;
      (void)!write(errorPipe, &error, sizeof error);
      _exit(127);
    }
  }
  // Returns only on failure. The search uses this process's PATH, not the one in `envp`, which is
  // why OnPath can answer for it.
  execvpe(argv[0], argv, envp);
  const int error = errno;
  (void)!write(errorPipe, &error, sizeof error);
  // Not exit(): that would run the parent's exit handlers and flush its copied buffers a second
  // time.
  _exit(127);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, const std::string& output) {
  std::vector<char*> args = NullTerminated(argv);
  std::vector<char*> envp = NullTerminated(environment);
  // The child reports a failed exec through this pipe; a successful exec
  // closes it, so the parent's read returns nothing.
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(strerror(errno)));
  const pid_t parent = getpid();
  started_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ == 0) {
    ExecChild(parent, args.data(), envp.data(), errorPipe[1],
              output.empty() ? nullptr : output.c_str());
  }
  // Saved now, as close may change errno.
  const int forkError = errno;
  // While the parent held this end open, its read below would never see the end of the pipe.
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
  // Nothing read also covers a child that left before it could report; it shows later as exit
  // status 127.
  if (got > 0) {
    int status;
    // Reaped here because no destructor runs for an object whose constructor throws.
    waitpid(pid_, &status, 0);
    throw std::runtime_error("cannot start " + argv[0] + ": " + strerror(execError));
  }
}

ChildProcess::~ChildProcess() {
  // Already reaped: the kernel may have given the pid to another process.
  if (status_) return;
  kill(pid_, SIGKILL);
  int status;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

// A child can be reaped only once, so its status and usage are kept together for later calls.
// While it runs, wait4 returns 0 and nothing is stored.
std::optional<int> ChildProcess::exitStatus() {
  if (status_) return status_;
  int status = 0;
  rusage used{};
  if (wait4(pid_, &status, WNOHANG, &used) == pid_) {
    status_ = status;
    usage_ = used;
  }
  return status_;
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exitStatus() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Asks once more, for a program that ended during the last sleep.
  return exitStatus();
}

// Takes the raw wait status, not an exit code: on Linux, 768 is an exit with status 3.
std::string DescribeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with wait status " + std::to_string(status);
}

bool OnPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const auto colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    // An empty entry, as between the colons of "/usr/bin::/bin", means the current folder.
    const std::string file = (folder.empty() ? "." : folder) + "/" + program;
    if (access(file.c_str(), X_OK) == 0) return true;
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
  }
  return false;
}

std::optional<std::string> MissingProgram(const std::vector<std::string>& programs) {
  for (const std::string& program : programs) {
    if (!OnPath(program)) return "skipped: " + program + " is not installed";
  }
  return std::nullopt;
}

std::vector<std::string> CurrentEnvironmentWithout(const std::vector<std::string>& drop) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable(*entry);
    // Whole names are compared: dropping DISPLAY keeps WAYLAND_DISPLAY.
    const std::string name = variable.substr(0, variable.find('='));
    if (std::find(drop.begin(), drop.end(), name) == drop.end()) kept.push_back(variable);
  }
  return kept;
}
