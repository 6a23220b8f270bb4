#include "platform/resource_limits.h"

#include <malloc.h>
#include <sys/resource.h>

#include <QThreadPool>
#include <QtGlobal>
#include <algorithm>

namespace platform {

namespace {

// Measured under Xvfb: a whole session (a game, the help) keeps at most 20
// descriptors open, and plays in 180 MiB of address space once the drawing
// threads are small; below that fontconfig or Qt's platform fail to start.
// The rest is room for a sound server's client, other fonts, larger help.
constexpr rlim_t kFewestDescriptors = 64;
constexpr rlim_t kLeastAddressSpace = rlim_t{256} << 20;

constexpr int kDrawingThreads = 2;
constexpr uint kDrawingThreadStack = 256 << 10;

// The soft limit raised to `need` where it is lower and the hard limit lets
// it; false when it stays below.
bool Reaches(int resource, rlim_t need) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= need) {
    return true;
  }
  if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= need) {
    limit.rlim_cur = need;
    return ::setrlimit(resource, &limit) == 0;
  }
  return false;
}

rlim_t SoftLimit(int resource) {
  rlimit limit{};
  ::getrlimit(resource, &limit);
  return limit.rlim_cur;
}

}  // namespace

std::optional<std::string> ResourceLimitProblem() {
  if (!Reaches(RLIMIT_NOFILE, kFewestDescriptors)) {
    return "tessavond: only " + std::to_string(SoftLimit(RLIMIT_NOFILE)) +
           " files may be open at once (ulimit -n); the game needs " +
           std::to_string(kFewestDescriptors) + "\n";
  }
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    if (!Reaches(resource, kLeastAddressSpace)) {
      return "tessavond: only " + std::to_string(SoftLimit(resource) >> 20) +
             " MiB of memory may be used (ulimit -" + (resource == RLIMIT_AS ? "v" : "d") +
             "); the game needs " + std::to_string(kLeastAddressSpace >> 20) + " MiB\n";
    }
  }
  return std::nullopt;
}

void ShareOneHeapUnderAnAddressSpaceLimit() {
  if (SoftLimit(RLIMIT_AS) != RLIM_INFINITY) ::mallopt(M_ARENA_MAX, 1);
}

void KeepDrawingThreadsSmall() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kDrawingThreads));
  pool->setStackSize(kDrawingThreadStack);
  // Where Qt keeps a pool of its own for drawing, this keeps the drawing on
  // the window's thread.
  qputenv("QT_NO_GUI_THREADPOOL", "1");
}

}  // namespace platform
