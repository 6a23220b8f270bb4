#pragma once

#include <functional>

namespace platform {

// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C, a terminal closed, the end of
// a session) run `close` on the window's thread, as a click on the close
// box would: the program ends its own way, with nothing of the player's
// lost. A second such signal ends the program at once, and so does the
// first when the program has not ended a while after it (a window that
// hangs cannot take it). A signal ignored when the program started stays
// ignored, as a program started with nohup expects.
void CloseOnEndSignals(std::function<void()> close);

}  // namespace platform
