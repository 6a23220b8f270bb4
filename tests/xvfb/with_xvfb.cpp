// tessavond-with-xvfb COMMAND...: runs COMMAND with DISPLAY naming a private
// Xvfb of its own (the tests' own kind: reached only by its own clients) and
// exits as COMMAND did. Exit status 77, with the reason, where Xvfb is not
// installed; 1, with the cause, where it does not start.

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "xvfb_server.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND...\n", argv[0]);
    return 2;
  }
  if (const auto missing = MissingProgram({"Xvfb"})) {
    std::printf("%s\n", missing->c_str());
    return 77;
  }
  try {
    const XvfbServer server(1024, 768, 24);
    std::vector<std::string> environment = CurrentEnvironmentWithout({"DISPLAY"});
    environment.push_back("DISPLAY=" + server.display());
    ChildProcess command(std::vector<std::string>(argv + 1, argv + argc), environment);
    std::optional<int> status;
    while (!(status = command.waitForExit(std::chrono::hours(1)))) {
    }
    if (WIFEXITED(*status)) return WEXITSTATUS(*status);
    return 128 + WTERMSIG(*status);
  } catch (const std::runtime_error& failure) {
    std::fprintf(stderr, "tessavond-with-xvfb: %s\n", failure.what());
    return 1;
  }
}
