#include "sound_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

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

void RequireInstalled(std::initializer_list<const char*> programs) {
  for (const char* program : programs) {
    if (!Runs({"sh", "-c", std::string("command -v ") + program}))
      throw SoundServerNotInstalled(std::string(program) + " is not installed");
  }
}

}  // namespace

const char* NameOf(SoundServerKind kind) {
  return kind == SoundServerKind::PulseAudio ? "PulseAudio" : "PipeWire";
}

void PrintTo(SoundServerKind kind, std::ostream* out) { *out << NameOf(kind); }

SoundServer::SoundServer(const UnprivilegedRun& user, SoundServerKind kind, bool startNow,
                         PipeWireGraph graph)
    : user_(user), kind_(kind), graph_(graph), log_(home_.path() / "server.log") {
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

// In another system's root, each program runs in a mount namespace of its
// own that shows it this machine's /tmp (where the server's folders lie),
// /proc and /dev; the mounts end with it.
std::vector<std::string> SoundServer::commandFor(const std::vector<std::string>& argv) const {
  std::vector<std::string> asUser = user_.command(argv);
  if (root_.empty()) return asUser;
  const std::string mountAndEnter =
      "mount --bind /tmp \"$0/tmp\" && mount -t proc proc \"$0/proc\" && "
      "mount --rbind /dev \"$0/dev\" && exec /usr/sbin/chroot \"$0\" \"$@\"";
  std::vector<std::string> line{"unshare", "--mount", "--propagation", "private",
                                "sh",      "-c",      mountAndEnter,   root_.string()};
  line.insert(line.end(), asUser.begin(), asUser.end());
  return line;
}

void SoundServer::runIn(const fs::path& root) { root_ = root; }

std::unique_ptr<ChildProcess> SoundServer::run(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment) const {
  try {
    return std::make_unique<ChildProcess>(commandFor(argv), environment, log_.string());
  } catch (const std::runtime_error& failure) {
    throw std::runtime_error(argv.at(0) + " did not start: " + failure.what());
  }
}

void SoundServer::waitForSocket(const fs::path& path, ChildProcess& process,
                                const std::string& name) const {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!fs::exists(path)) {
    if (const auto status = process.exitStatus())
      throw std::runtime_error(name + " " + DescribeWaitStatus(*status) + ": " + log());
    if (std::chrono::steady_clock::now() >= deadline)
      throw std::runtime_error(name + " made no socket within 20 s: " + log());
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
  RequireInstalled({"pulseaudio"});
  fs::create_directories(socket().parent_path());
  user_.giveAway(socket().parent_path());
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
  RequireInstalled({"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse", "pactl"});
  // Without realtime scheduling, which a desktop's PipeWire gets and this
  // machine may not grant, a graph cycle of a few milliseconds misses its
  // turn on a machine running the whole test suite and puts silence into
  // what the sink plays: the tests' graph runs no faster than every 1024
  // frames.
  if (graph_ == PipeWireGraph::Steady) {
    const fs::path settings = home_.path() / ".config" / "pipewire" / "pipewire.conf.d";
    fs::create_directories(settings);
    std::ofstream(settings / "tessavond.conf")
        << "context.properties = { default.clock.min-quantum = 1024 }\n";
    user_.giveAway(home_.path() / ".config");
  }
  processes_.push_back(run({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                            "--address=unix:path=" + (runtime_.path() / "bus").string()},
                           serverEnvironment()));
  waitForSocket(runtime_.path() / "bus", *processes_.back(), "dbus-daemon");
  busProcesses_ = 1;
  processes_.push_back(run({"pipewire"}, serverEnvironment()));
  waitForSocket(runtime_.path() / "pipewire-0", *processes_.back(), "pipewire");
  processes_.push_back(run({"wireplumber"}, serverEnvironment()));
  processes_.push_back(run({"pipewire-pulse"}, serverEnvironment()));
  waitForSocket(socket(), *processes_.back(), "pipewire-pulse");
  runToEnd({"pactl", "load-module", "module-null-sink", std::string("sink_name=") + kSinkName});
  // The session manager makes the new sink a node of the graph in its own
  // time; until it has, the sink has no name to be made the default by.
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (!succeeds({"pactl", "set-default-sink", kSinkName})) {
    if (std::chrono::steady_clock::now() >= deadline)
      throw std::runtime_error("pactl set-default-sink failed for 20 s: " + log());
    std::this_thread::sleep_for(50ms);
  }
}

bool SoundServer::succeeds(const std::vector<std::string>& argv) const {
  const std::unique_ptr<ChildProcess> process = run(argv, clientEnvironment());
  const auto status = process->waitForExit(kStartTimeout);
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

void SoundServer::runToEnd(const std::vector<std::string>& argv) const {
  if (!succeeds(argv))
    throw std::runtime_error(argv.at(0) + " " + argv.at(1) + " failed: " + log());
}

void SoundServer::kill() {
  recorder_.reset();
  for (const auto& process : processes_) ::kill(process->pid(), SIGKILL);
  for (const auto& process : processes_) process->waitForExit(10s);
  processes_.clear();
  busProcesses_ = 0;
}

// The session bus goes on: the game's desktop asks it too.
void SoundServer::stop() {
  for (std::size_t i = busProcesses_; i < processes_.size(); ++i)
    ::kill(processes_[i]->pid(), SIGSTOP);
}

void SoundServer::resume() {
  for (std::size_t i = busProcesses_; i < processes_.size(); ++i)
    ::kill(processes_[i]->pid(), SIGCONT);
}

void SoundServer::startRecording() {
  RequireInstalled({"parec"});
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
  while (fs::file_size(file, error) < sampleRate / 10 * sizeof(std::int16_t)) {
    if (const auto status = recorder_->exitStatus())
      throw std::runtime_error("parec " + DescribeWaitStatus(*status) + ": " + log());
    if (std::chrono::steady_clock::now() >= deadline)
      throw std::runtime_error("parec recorded nothing within 20 s: " + log());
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

SilentSoundServer::SilentSoundServer(const UnprivilegedRun& user) {
  const fs::path path = folder_.path() / "native";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path)
    throw std::runtime_error("the silent socket's path is too long: " + path.string());
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0 ||
      ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket_, SOMAXCONN) != 0)
    throw std::runtime_error("cannot make the silent socket " + path.string());
  user.giveAway(folder_.path());
}

SilentSoundServer::~SilentSoundServer() {
  if (socket_ >= 0) ::close(socket_);
}

std::vector<std::string> SilentSoundServer::clientEnvironment() const {
  return {"HOME=" + folder_.path().string(), "XDG_RUNTIME_DIR=" + folder_.path().string(),
          "PULSE_SERVER=unix:" + (folder_.path() / "native").string(), "PATH=/usr/bin:/bin"};
}
