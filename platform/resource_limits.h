#pragma once

#include <optional>
#include <string>

namespace platform {

// The process's limits (ulimit -n, ulimit -v) against what the game needs:
// a soft limit below the need is raised to it where the hard limit allows.
// The one line to end with when a limit leaves the game unable to go on;
// nothing when it can start. Before Qt starts.
std::optional<std::string> ResourceLimitProblem();

// Qt hands a large fill of a picture to a pool of threads and waits for all
// of them: one that cannot be made (out of address space or descriptors)
// leaves it waiting for ever. The pool is kept to a few small threads,
// which the limits above always allow. Before Qt starts.
void KeepDrawingThreadsSmall();

}  // namespace platform
