#include "tests/support/resident_memory.h"

#include <fstream>
#include <string>

// A line of /proc/self/status such as "VmRSS:     45012 kB".
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string name; status >> name;) {
    if (name == "VmRSS:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
    status.ignore(1 << 20, '\n');
  }
  return -1;
}
