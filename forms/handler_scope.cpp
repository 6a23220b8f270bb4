#include "forms/handler_scope.h"

#include <QCoreApplication>
#include <QTimer>
#include <vector>

namespace forms {

namespace {
int depth = 0;
std::vector<std::function<void()>> waiting;

void RunWaiting() {
  auto work = std::move(waiting);
  waiting.clear();
  for (auto& item : work) item();
}
}  // namespace

HandlerScope::HandlerScope() { ++depth; }

HandlerScope::~HandlerScope() {
  if (--depth == 0 && !waiting.empty()) {
    // Not from inside this destructor: the handler's own frame is still unwinding.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      if (depth == 0) RunWaiting();
    });
  }
}

bool HandlerScope::active() { return depth > 0; }

void HandlerScope::whenIdle(std::function<void()> work) {
  if (depth == 0) {
    work();
    return;
  }
  waiting.push_back(std::move(work));
}

}  // namespace forms
