// The harness's own X servers: several at once, each reached by its own
// clients, also beside servers in other namespaces. Each server is told
// apart by its screen's width.

// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "child_process.h"
#include "x_connection.h"
#include "xvfb_server.h"

namespace {

// A width no other test's server has.
constexpr int kElsewhereWidth = 808;

TEST(XvfbServer, ServersRunningAtOnceAreEachReachedByTheirOwnClients) {
  if (const auto missing = MissingProgram({"Xvfb"})) GTEST_SKIP() << *missing;
  constexpr std::array kWidths{640, 800};
  std::array<std::unique_ptr<XvfbServer>, kWidths.size()> servers;
  for (size_t i = 0; i < kWidths.size(); ++i) {
    servers[i] = std::make_unique<XvfbServer>(kWidths[i], 480, 24);
  }
  // Connected only once all are up: a later server that took an earlier
  // one's number over would answer here in its place.
  for (size_t i = 0; i < kWidths.size(); ++i) {
    const XConnection x(servers[i]->display());
    EXPECT_EQ(DisplayWidth(x.get(), 0), kWidths[i]) << "on " << servers[i]->display();
  }
}

// The width of the screen a client reaches at `display`, or nothing.
std::optional<int> WidthAt(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return std::nullopt;
  const int width = DisplayWidth(x, 0);
  XCloseDisplay(x);
  return width;
}

// Binds the abstract socket of display `number`, as an X server would: the
// descriptor, or -1 when the name is taken.
int TakeDisplay(int number) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
  close(fd);
  return -1;
}

// Starts a server in a child process in namespaces of its own (`flags` for
// unshare); the child's own client reads it, and it runs until the object
// goes. A /tmp of its own goes with a mount namespace, as in a chroot.
class ServerElsewhere {
 public:
  explicit ServerElsewhere(int flags) {
    int report[2], hold[2];
    // Neither end reaches the server the child starts.
    if (pipe2(report, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0)
      throw std::runtime_error(strerror(errno));
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      close(hold[1]);
      run(flags, report[1], hold[0]);
    }
    close(report[1]);
    close(hold[0]);
    holdOpen_ = hold[1];
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
    close(report[0]);
    // "DISPLAY WIDTH" once it runs, or why it does not.
    const auto space = said.find(' ');
    if (said.rfind(':', 0) != 0 || space == std::string::npos) {
      problem = said.empty() ? "the child ended" : said;
      return;
    }
    display = said.substr(0, space);
    ownClientsSee = std::stoi(said.substr(space + 1));
  }
  ~ServerElsewhere() {
    close(holdOpen_);
    waitpid(pid_, nullptr, 0);
  }
  ServerElsewhere(const ServerElsewhere&) = delete;
  ServerElsewhere& operator=(const ServerElsewhere&) = delete;

  std::string problem;  // why no server runs there
  std::string display;
  int ownClientsSee = 0;

 private:
  [[noreturn]] static void run(int flags, int report, int hold) {
    std::string said;
    // In a network namespace of its own the server would take display 0,
    // which here is most likely some other server's: the numbers below the
    // first one free here are taken there first, and that one is held here
    // until the child ends, so that the number the server takes names no
    // server here.
    int freeHere = 0;
    while (TakeDisplay(freeHere) < 0) ++freeHere;
    if (unshare(flags) != 0) {
      said = std::string("unshare: ") + strerror(errno);
    } else if ((flags & CLONE_NEWNS) &&
               (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)) {
      said = std::string("a /tmp of its own: ") + strerror(errno);
    } else {
      if (flags & CLONE_NEWNET) {
        for (int number = 0; number < freeHere; ++number) TakeDisplay(number);
      }
      try {
        const XvfbServer server(kElsewhereWidth, 480, 24);
        said = server.display() + " " + std::to_string(WidthAt(server.display()).value_or(0));
        (void)!write(report, said.data(), said.size());
        close(report);
        char byte;
        while (read(hold, &byte, 1) > 0) {
        }
        _exit(0);
      } catch (const std::runtime_error& failure) {
        said = failure.what();
      }
    }
    (void)!write(report, said.data(), said.size());
    _exit(1);
  }

  pid_t pid_ = -1;
  int holdOpen_ = -1;
};

// A server in another network namespace, whatever number it took, is not
// reached from here: that number here is this test's own server or none.
TEST(OtherNamespaces, AServerInAnotherNetworkNamespaceIsNotReachedFromHere) {
  if (const auto missing = MissingProgram({"Xvfb"})) GTEST_SKIP() << *missing;
  const XvfbServer here(640, 480, 24);
  const ServerElsewhere there(CLONE_NEWNET);
  if (!there.problem.empty())
    GTEST_SKIP() << "skipped: no network namespace of its own: " << there.problem;
  EXPECT_EQ(there.ownClientsSee, kElsewhereWidth) << "its own client on " << there.display;
  EXPECT_NE(WidthAt(there.display), kElsewhereWidth) << there.display << " reached from here";
  EXPECT_EQ(WidthAt(here.display()), 640);
}

// A server in a chroot with a /tmp of its own shares this network namespace:
// it takes a number no server here has.
TEST(OtherNamespaces, AServerWithATmpOfItsOwnTakesAnotherNumber) {
  if (const auto missing = MissingProgram({"Xvfb"})) GTEST_SKIP() << *missing;
  const XvfbServer here(640, 480, 24);
  const ServerElsewhere there(CLONE_NEWNS);
  if (!there.problem.empty())
    GTEST_SKIP() << "skipped: no mount namespace of its own: " << there.problem;
  EXPECT_EQ(there.ownClientsSee, kElsewhereWidth) << "its own client on " << there.display;
  EXPECT_NE(there.display, here.display());
  EXPECT_EQ(WidthAt(here.display()), 640);
}

}  // namespace
