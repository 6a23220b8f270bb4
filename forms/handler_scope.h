#pragma once

#include <functional>

namespace forms {

// Marks a game handler on the stack. Handlers never interrupt one another:
// work that falls due while one runs (a timer tick during a modal message
// box, say) waits until the outermost handler has returned.
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;

  static bool active();
  // Runs `work` once no handler is running any more: at once if none is.
  static void whenIdle(std::function<void()> work);
};

}  // namespace forms
