#pragma once

#include <functional>

class QWidget;

namespace forms {

// Calls `then` once, on this thread, as soon as the first frame of `window`
// has gone to the window system: for work that must not delay that frame.
void AfterFirstFrame(QWidget* window, std::function<void()> then);

}  // namespace forms
