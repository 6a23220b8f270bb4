/*
 * Runs PulseAudio, or PipeWire with its helpers, as child processes in two temporary folders, and
 * records what their null sink plays. The server's processes are launched through run() and kept
 * in processes_; where a later step needs a socket, waitForSocket() holds the start back until the
 * file is there. The recorder is a client that writes to a file in the home folder, which
 * recorded() reads back. After kill(), start() may be called again in the same folders.
 */
#include "sound_server.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The start of either server, the default sink and the recorder's ".monitor" source must all use
// this one name.
constexpr const char* kSinkName = "tessavond";
constexpr auto kStartTimeout = 20s;

// True only for a command that ends by itself with status 0 within 10 s: a failed launch, a signal
// and a timeout all give false. It does not go through user_, unlike run().
bool Runs(const std::vector<std::string>& argv) {
  try {
    ChildProcess probe(argv, {"PATH=/usr/bin:/bin"}, "/dev/null");
    const auto status = probe.waitForExit(10s);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

const char* NameOf(SoundServerKind kind) {
  return kind == SoundServerKind::PulseAudio ? "PulseAudio" : "PipeWire";
}

void PrintTo(SoundServerKind kind, std::ostream* out) { *out << NameOf(kind); }

// log_ is built from home_, so home_ must stay declared before it. The folders are given away
// before the start because the server makes its own files in them. user_ is a reference and must
// outlive this object.
SoundServer::SoundServer(const UnprivilegedRun& user, SoundServerKind kind, bool startNow)
    : user_(user), kind_(kind), log_(home_.path() / "server.log") {
  user_.giveAway(home_.path());
  user_.giveAway(runtime_.path());
  if (startNow) start();
}

// The recorder first, then the server's parts in the reverse of their start.
SoundServer::~SoundServer() {
  recorder_.reset();
  while (!processes_.empty()) processes_.pop_back();
}

fs::path SoundServer::socket() const { return runtime_.path() / "pulse" / "native"; }

std::vector<std::string> SoundServer::serverEnvironment() const {
  return {"HOME=" + home_.path().string(), "XDG_RUNTIME_DIR=" + runtime_.path().string(),
          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime_.path() / "bus").string(),
          "PATH=/usr/bin:/bin"};
}

std::vector<std::string> SoundServer::clientEnvironment() const {
  return {"HOME=" + home_.path().string(), "XDG_RUNTIME_DIR=" + runtime_.path().string(),
          "PULSE_SERVER=unix:" + socket().string(), "PATH=/usr/bin:/bin"};
}

fs::path SoundServer::cookie() const { return home_.path() / ".config" / "pulse" / "cookie"; }

std::unique_ptr<ChildProcess> SoundServer::run(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment) const {
  try {
    return std::make_unique<ChildProcess>(user_.command(argv), environment, log_.string());
  } catch (const std::runtime_error& failure) {
    throw SoundServerUnavailable(failure.what());
  }
}

// Looks every 20 ms. A process that ends early is reported at once, and either failure carries the
// log, where the program's own reason would be.
void SoundServer::waitForSocket(const fs::path& path, ChildProcess& process,
                                const std::string& name) const {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!fs::exists(path)) {
    if (const auto status = process.exitStatus())
      throw SoundServerUnavailable(name + " " + DescribeWaitStatus(*status) + ": " + log());
    if (std::chrono::steady_clock::now() >= deadline)
      throw SoundServerUnavailable(name + " made no socket within 20 s: " + log());
    std::this_thread::sleep_for(20ms);
  }
}

void SoundServer::start() {
  std::error_code ignored;
  // A server killed by SIGKILL leaves its socket file behind, and waitForSocket() asks only
  // whether the file exists: a leftover would pass for the new server's.
  fs::remove(socket(), ignored);
  fs::remove(runtime_.path() / "bus", ignored);
  fs::remove(runtime_.path() / "pipewire-0", ignored);
  if (kind_ == SoundServerKind::PulseAudio) {
    startPulseAudio();
  } else {
    startPipeWire();
  }
}

void SoundServer::startPulseAudio() {
  fs::create_directories(socket().parent_path());
  user_.giveAway(socket().parent_path());
  // Not daemonized, the server stays the very process that is watched and killed here. -n leaves
  // out the default script, so the null sink is the only sink and thus the default; the idle time
  // of -1 keeps the server up without clients.
  processes_.push_back(run({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                            "--use-pid-file=no", "--log-target=stderr", "--log-level=warning",
                            std::string("-Lmodule-null-sink sink_name=") + kSinkName,
                            "-Lmodule-native-protocol-unix socket=" + socket().string()},
                           serverEnvironment()));
  waitForSocket(socket(), *processes_.back(), "pulseaudio");
}

// PipeWire's session manager wants a session bus; each part is a process
// of its own, so that each dies with the test. The null sink is made through
// the pulse server, as a player's desktop would make it, and made the
// default, where a stream that names no sink goes.
void SoundServer::startPipeWire() {
  // All four are looked up before any is started, so that a missing one is named. "command -v" is
  // built into the shell, hence the sh.
  for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse"}) {
    if (!Runs({"sh", "-c", std::string("command -v ") + program}))
      throw SoundServerUnavailable(std::string(program) + " is not installed");
  }
  // Without realtime scheduling, which a desktop's PipeWire gets and this
  // machine may not grant, a graph cycle of a few milliseconds misses its
  // turn on a busy machine and puts silence into what the sink plays: the
  // graph runs no faster than every 1024 frames here.
  const fs::path settings = home_.path() / ".config" / "pipewire" / "pipewire.conf.d";
  fs::create_directories(settings);
  // The temporary stream closes the file at the end of this statement, before pipewire reads it.
  // 1024 frames last about 23 ms at 44100 Hz.
  std::ofstream(settings / "tessavond.conf")
      << "context.properties = { default.clock.min-quantum = 1024 }\n";
  user_.giveAway(home_.path() / ".config");
  processes_.push_back(run({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--address=unix:path=" + (runtime_.path() / "bus").string()},
                           serverEnvironment()));
  waitForSocket(runtime_.path() / "bus", *processes_.back(), "dbus-daemon");
  processes_.push_back(run({"pipewire"}, serverEnvironment()));
  waitForSocket(runtime_.path() / "pipewire-0", *processes_.back(), "pipewire");
  // wireplumber and pipewire-pulse are clients of the pipewire socket awaited above. pactl in turn
  // needs the pulse socket, so the sink is made only after the last wait.
  processes_.push_back(run({"wireplumber"}, serverEnvironment()));
  processes_.push_back(run({"pipewire-pulse"}, serverEnvironment()));
  waitForSocket(socket(), *processes_.back(), "pipewire-pulse");
  runToEnd({"pactl", "load-module", "module-null-sink", std::string("sink_name=") + kSinkName});
  runToEnd({"pactl", "set-default-sink", kSinkName});
}

// Needs at least two entries in argv, as the failure message names both.
void SoundServer::runToEnd(const std::vector<std::string>& argv) const {
  const std::unique_ptr<ChildProcess> process = run(argv, clientEnvironment());
  const auto status = process->waitForExit(kStartTimeout);
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    throw SoundServerUnavailable(argv.at(0) + " " + argv.at(1) + " failed: " + log());
}

void SoundServer::kill() {
  recorder_.reset();
  // All are signalled before any is waited for, so that no part has time to shut down in order
  // after another's end. The waits let them be gone before a new start().
  for (const auto& process : processes_) ::kill(process->pid(), SIGKILL);
  for (const auto& process : processes_) process->waitForExit(10s);
  processes_.clear();
}

void SoundServer::startRecording() {
  if (!Runs({"parec", "--version"})) throw SoundServerUnavailable("parec does not run");
  // The old recorder must end before the file is emptied, or it could still write into the new
  // recording.
  recorder_.reset();
  const fs::path file = home_.path() / "recording.raw";
  std::ofstream(file).close();
  user_.giveAway(file);
  // parec writes to standard output; a shell sends it to the file.
  recorder_ = run({"sh", "-c",
                   std::string("exec parec --raw --format=s16le --channels=1 --rate=") +
                       std::to_string(sampleRate) + " --latency-msec=20 --device=" + kSinkName +
                       ".monitor > \"$0\"",
                   file.string()},
                  clientEnvironment());
  // The monitor delivers silence while nothing plays: the recording grows
  // once the recorder hears the sink.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::error_code error;
  // A tenth of a second: 44100 / 10 = 4410 samples of 2 bytes, 8820 bytes.
  while (fs::file_size(file, error) < sampleRate / 10 * sizeof(std::int16_t)) {
    if (const auto status = recorder_->exitStatus())
      throw SoundServerUnavailable("parec " + DescribeWaitStatus(*status) + ": " + log());
    if (std::chrono::steady_clock::now() >= deadline)
      throw SoundServerUnavailable("parec recorded nothing within 20 s: " + log());
    std::this_thread::sleep_for(20ms);
  }
}

// May be called while parec still writes: an odd last byte is half a sample and is dropped.
// Without a recording the result is empty.
std::vector<std::int16_t> SoundServer::recorded() const {
  std::ifstream in(home_.path() / "recording.raw", std::ios::binary);
  std::vector<std::int16_t> samples;
  unsigned char pair[2];
  while (in.read(reinterpret_cast<char*>(pair), 2)) {
    // The low byte comes first, as s16le asks: 0x9C, 0xFF make 0xFF9C, which is -100 as a signed
    // sample. The bytes are unsigned so that a low byte above 127 does not spill its sign into the
    // high one.
    samples.push_back(static_cast<std::int16_t>(pair[0] | (pair[1] << 8)));
  }
  return samples;
}

std::string SoundServer::log() const {
  std::ifstream in(log_);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
