#include "tests/soak/memory_use.h"

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// A line of /proc/self/status such as "VmRSS:     45012 kB"; -1 when missing.
long statusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string name; status >> name;) {
    if (name == field + ":") {
      long kib = -1;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return -1;
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
long HeldKiB() { return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024); }
const char* HeldKind() { return "heap in use"; }
#else
long HeldKiB() {
  malloc_trim(0);
  return ResidentKiB();
}
const char* HeldKind() { return "resident memory"; }
#endif

long ResidentKiB() { return statusKiB("VmRSS"); }
