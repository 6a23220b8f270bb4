// tessavond-kill-test SAVER KILLS [SEED]
//
// Starts the score saver again and again in one program directory and kills
// it with SIGKILL at a random moment while it saves changing best scores.
// After every kill the score file must hold, whole, either the table of the
// save that was broken into or the table the file held before that save.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "tests/crash/score_tables.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Saves take some tens of microseconds: a few milliseconds of saving take
// the kill to any moment of one.
constexpr int kLongestSavingMicroseconds = 4000;

// The numbers the saver announced, one a line, as they come through its pipe.
class Announcements {
 public:
  // Reads what is there now; false once the saver's end is closed.
  bool read(int pipe) {
    char chunk[4096];
    for (;;) {
      const ssize_t got = ::read(pipe, chunk, sizeof chunk);
      if (got == 0) return false;
      if (got < 0) return errno == EAGAIN || errno == EINTR;
      for (ssize_t i = 0; i < got; ++i) take(chunk[i]);
    }
  }
  std::optional<std::uint32_t> last() const { return last_; }

 private:
  void take(char c) {
    if (c != '\n') {
      pending_ += c;
      return;
    }
    last_ = static_cast<std::uint32_t>(std::stoul(pending_));
    pending_.clear();
  }
  std::string pending_;
  std::optional<std::uint32_t> last_;
};

struct Saver {
  pid_t pid = -1;
  int output = -1;
};

Saver Start(const std::string& program, const fs::path& directory, std::uint32_t first) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  const std::string dir = directory.string(), number = std::to_string(first);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(dir.c_str()),
                  const_cast<char*>(number.c_str()), nullptr};
  Saver saver;
  if (posix_spawn(&saver.pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
    saver.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  saver.output = pipeEnds[0];
  fcntl(saver.output, F_SETFL, O_NONBLOCK);
  return saver;
}

bool ReadUntil(Announcements& said, int pipe, std::chrono::steady_clock::time_point until,
               bool stopAtFirst) {
  for (;;) {
    const bool open = said.read(pipe);
    if (!open || (stopAtFirst && said.last()) || std::chrono::steady_clock::now() >= until)
      return open;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

std::string ContentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Failure(const std::string& message) {
  std::printf("kill test: FAILED: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: tessavond-kill-test SAVER KILLS [SEED]\n");
    return 2;
  }
  const std::string saverProgram = argv[1];
  const int kills = std::atoi(argv[2]);
  std::mt19937 random(argc == 4 ? static_cast<std::uint32_t>(std::stoul(argv[3])) : 1u);
  std::uniform_int_distribution<int> delay(0, kLongestSavingMicroseconds);

  char dirTemplate[] = "/tmp/tessavond-kill-XXXXXX";
  if (!mkdtemp(dirTemplate)) return Failure("no temporary directory");
  const fs::path directory = dirTemplate;
  const fs::path scoreFile = directory / "SCORE.TXT";
  std::uint32_t onDisk = 0;  // the number of the table the file holds
  std::ofstream(scoreFile, std::ios::binary) << FileHolding(TableNumber(onDisk));

  int tookTheNewTable = 0, keptTheOldTable = 0;
  std::uint32_t next = 1;
  for (int kill = 1; kill <= kills; ++kill) {
    const Saver saver = Start(saverProgram, directory, next);
    if (saver.pid < 0) return Failure("cannot start " + saverProgram);
    Announcements said;
    const auto now = std::chrono::steady_clock::now();
    if (!ReadUntil(said, saver.output, now + std::chrono::seconds(60), true) || !said.last()) {
      return Failure("the saver did not begin saving");
    }
    ReadUntil(said, saver.output,
              std::chrono::steady_clock::now() + std::chrono::microseconds(delay(random)), false);
    ::kill(saver.pid, SIGKILL);
    int status = 0;
    waitpid(saver.pid, &status, 0);
    while (said.read(saver.output)) {
    }
    close(saver.output);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      return Failure("the saver ended by itself before kill " + std::to_string(kill));
    }

    const std::uint32_t broken = *said.last();
    const std::uint32_t before = broken > next ? broken - 1 : onDisk;
    const std::string file = ContentsOf(scoreFile);
    if (file == FileHolding(TableNumber(broken))) {
      onDisk = broken;
      ++tookTheNewTable;
    } else if (file == FileHolding(TableNumber(before))) {
      onDisk = before;
      ++keptTheOldTable;
    } else {
      return Failure("after kill " + std::to_string(kill) + ", in save " + std::to_string(broken) +
                     ", SCORE.TXT holds neither table " + std::to_string(before) + " nor " +
                     std::to_string(broken) + " but " + std::to_string(file.size()) +
                     " other bytes");
    }
    next = broken + 1;
  }

  int strayFiles = 0;
  for (const auto& entry : fs::directory_iterator(directory))
    strayFiles += entry.path() != scoreFile;
  std::printf(
      "kill test: %d kills survived in %u saves; after each SCORE.TXT was whole: %d times the "
      "table "
      "being saved, %d times the one before; %d other files left beside it\n",
      kills, next - 1, tookTheNewTable, keptTheOldTable, strayFiles);
  fs::remove_all(directory);
  return 0;
}
