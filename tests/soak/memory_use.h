#pragma once

// How much memory the process holds, to compare one moment of a long run
// with another.

// The figure to compare, in KiB: the resident memory once the allocator has
// given its free pages back to the system; under AddressSanitizer, whose
// resident memory is mostly its own shadow and size-class regions that only
// grow, the heap bytes in use instead.
long HeldKiB();
// What HeldKiB measures, for the report.
const char* HeldKind();
