#pragma once

#include <string_view>

class QWidget;

namespace platform {

// With TESSAVOND_TRACE_STARTUP set, each phase of start-up prints one line
// on standard error as it ends: milliseconds since main() began and since
// the phase before. The first mark also tells the CPU time the process had
// used before main() (the dynamic loader and static constructors). Unset,
// a mark costs one test of a flag.
void MarkStartUp(std::string_view phase);

// Marks the first paint of `window` or of any widget in it, and the moment
// that frame has gone to the window system.
void MarkFirstFrame(QWidget* window);

}  // namespace platform
