#include "sound_server.h"

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSinkName = "tessavond";

}  // namespace

SoundServer::SoundServer(const UnprivilegedRun& user) : user_(user) {
  user_.giveAway(home_.path());
  user_.giveAway(runtime_.path());
  const fs::path socket = runtime_.path() / "native";
  try {
    server_ = std::make_unique<ChildProcess>(
        user_.command({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                       "--log-target=stderr", "--log-level=warning",
                       std::string("-Lmodule-null-sink sink_name=") + kSinkName,
                       "-Lmodule-native-protocol-unix socket=" + socket.string()}),
        std::vector<std::string>{"HOME=" + home_.path().string(),
                                 "XDG_RUNTIME_DIR=" + runtime_.path().string(),
                                 "PATH=/usr/bin:/bin"});
  } catch (const std::runtime_error& failure) {
    throw SoundServerUnavailable(failure.what());
  }
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(socket)) {
    if (const auto status = server_->exitStatus())
      throw SoundServerUnavailable("pulseaudio " + DescribeWaitStatus(*status));
    if (std::chrono::steady_clock::now() >= deadline)
      throw SoundServerUnavailable("pulseaudio made no socket within 20 s");
    std::this_thread::sleep_for(20ms);
  }
}

std::vector<std::string> SoundServer::clientEnvironment() const {
  return {"HOME=" + home_.path().string(), "XDG_RUNTIME_DIR=" + runtime_.path().string(),
          "PULSE_SERVER=unix:" + (runtime_.path() / "native").string(), "PATH=/usr/bin:/bin"};
}

void SoundServer::startRecording() {
  try {
    ChildProcess probe({"parec", "--version"}, {"PATH=/usr/bin:/bin"});
    const auto probed = probe.waitForExit(10s);
    if (!probed || !WIFEXITED(*probed) || WEXITSTATUS(*probed) != 0)
      throw SoundServerUnavailable("parec does not run");
  } catch (const std::runtime_error& failure) {
    throw SoundServerUnavailable(failure.what());
  }
  const fs::path file = home_.path() / "recording.raw";
  std::ofstream(file).close();
  user_.giveAway(file);
  // parec writes to standard output; a shell sends it to the file.
  recorder_ = std::make_unique<ChildProcess>(
      user_.command({"sh", "-c",
                     std::string("exec parec --raw --format=s16le --channels=1 --rate=") +
                         std::to_string(sampleRate) + " --latency-msec=20 --device=" + kSinkName +
                         ".monitor > \"$0\"",
                     file.string()}),
      clientEnvironment());
}

std::vector<std::int16_t> SoundServer::recorded() const {
  std::ifstream in(home_.path() / "recording.raw", std::ios::binary);
  std::vector<std::int16_t> samples;
  unsigned char pair[2];
  while (in.read(reinterpret_cast<char*>(pair), 2)) {
    samples.push_back(static_cast<std::int16_t>(pair[0] | (pair[1] << 8)));
  }
  return samples;
}
