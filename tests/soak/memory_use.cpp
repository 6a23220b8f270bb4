/*
 * Measures the memory held in one of two ways, chosen when compiling; each HeldKiB is paired with
 * its own HeldKind, so figure and report agree.
 */
#include "tests/soak/memory_use.h"

#include <malloc.h>

#include <cstddef>

#include "tests/support/resident_memory.h"

#ifdef __SANITIZE_ADDRESS__
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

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
