#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Closes its descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

constexpr auto kStartTimeout = std::chrono::seconds(10);

// Xvfb writes the display number and a newline to this pipe once it
// accepts connections; its end of the pipe closing first means it died.
std::string ReadDisplayName(int fd, ChildProcess& server) {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::string text;
  while (text.empty() || text.back() != '\n') {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    const int polled = left.count() > 0 ? poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) throw std::runtime_error("Xvfb did not report a display within 10 s");
    char buffer[16];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const auto status = server.waitForExit(std::chrono::seconds(1));
      throw std::runtime_error("Xvfb ended before it was ready" +
                               (status ? ": " + DescribeWaitStatus(*status) : std::string()));
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  text.pop_back();
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("Xvfb reported \"" + text + "\" as its display");
  }
  return ":" + text;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height, int depth) {
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("pipe: " + std::string(strerror(errno)));
  Descriptor readEnd(ends[0]);
  Descriptor writeEnd(ends[1]);
  // Only the server inherits the write end; the read end stays here.
  fcntl(readEnd.get(), F_SETFD, FD_CLOEXEC);
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  // Xvfb tells of every display it finds taken on its way to a free one: its
  // output goes to a file of its own, shown only when it fails to start.
  char log[] = "/tmp/tessavond-xvfb-XXXXXX";
  const int logFd = mkstemp(log);
  if (logFd < 0) throw std::runtime_error("mkstemp: " + std::string(strerror(errno)));
  close(logFd);
  // Only the abstract socket: its name belongs to the network namespace, so
  // a server started in another one is never reached from here, and one in a
  // chroot with a /tmp of its own (the same namespace) never takes this
  // number. A socket in /tmp/.X11-unix would be reached from any namespace
  // that shares the folder, and -displayfd writes no lock file: the abstract
  // name being taken is all that tells Xvfb a number is in use.
  try {
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(writeEnd.get()), "-nolisten",
                                 "tcp", "-nolisten", "unix", "-screen", "0", screen},
        CurrentEnvironmentWithout({}), log);
    writeEnd.reset();
    display_ = ReadDisplayName(readEnd.get(), *process_);
  } catch (const std::runtime_error& failure) {
    std::ifstream in(log);
    const std::string said{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(log);
    throw std::runtime_error(std::string(failure.what()) + "; Xvfb said: " + said);
  }
  unlink(log);
}
