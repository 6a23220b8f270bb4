#pragma once

#include <optional>
#include <string>

namespace platform {

// The process's limits (ulimit -n, ulimit -v) against what the game needs:
// a soft limit below the need is raised to it where the hard limit allows.
// The one line to end with when a limit leaves the game unable to go on;
// nothing when it can start. Before Qt starts.
std::optional<std::string> ResourceLimitProblem();

// glibc gives a thread that allocates while another does a heap of its own,
// each taking 64 MiB of address space at once: under a limit of the address
// space (ulimit -v) three of them left no room for the next thread's stack,
// and the game ended at its start. Under such a limit every thread shares
// the one heap. Before any thread starts.
void ShareOneHeapUnderAnAddressSpaceLimit();

// Qt hands a large fill of a picture to a pool of threads and waits for all
// of them: one that cannot be made (out of address space or descriptors)
// leaves it waiting for ever. The pool is kept to a few small threads,
// which the limits above always allow. Before Qt starts.
void KeepDrawingThreadsSmall();

}  // namespace platform
