#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/test_support.h"

// The sound server is not installed here: the test is skipped with this
// reason. A server that is installed but fails to start or to answer throws
// a plain std::runtime_error with the cause, and fails the test.
class SoundServerNotInstalled : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The sound servers a player's desktop runs: PulseAudio itself, or PipeWire
// with its session manager and its pulse server.
enum class SoundServerKind { PulseAudio, PipeWire };

const char* NameOf(SoundServerKind kind);
// How a test's name shows the kind.
void PrintTo(SoundServerKind kind, std::ostream* out);

// How a PipeWire server paces its graph: the tests' no faster than every
// 1024 frames, or as Debian ships it, where the stream that asks for the
// least latency sets the pace.
enum class PipeWireGraph { Steady, AsShipped };

// A private sound server with one null sink, the default, run as `user` in
// folders of its own: its socket is reachable only through them. What the
// server and its helpers say goes to a log of their own, not to the test's
// output.
class SoundServer {
 public:
  static constexpr int sampleRate = 44100;

  // Started at once unless `startNow` is false.
  SoundServer(const UnprivilegedRun& user, SoundServerKind kind = SoundServerKind::PulseAudio,
              bool startNow = true, PipeWireGraph graph = PipeWireGraph::Steady);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // Runs the server's programs from now on in another Debian's root
  // (`root`, made by debootstrap), with this machine's /tmp: the server as
  // that system ships it, its clients here. Needs root.
  void runIn(const std::filesystem::path& root);

  // Starts the server, once its socket is gone, and waits until it takes
  // clients; throws SoundServerNotInstalled when a program it needs is
  // missing, std::runtime_error when it does not start or answer.
  void start();
  // Kills the server as a crash would: its clients meet a closed connection.
  void kill();
  // Stops every process of the server (SIGSTOP), as a debugger or a
  // swapped-out machine would: its socket takes connections and nothing
  // answers them. resume() lets it go on.
  void stop();
  void resume();

  // What a client of this server (run as the same user) needs.
  std::vector<std::string> clientEnvironment() const;
  // What a client run as another user shows PulseAudio to be let in.
  std::filesystem::path cookie() const;

  // Starts recording what the sink plays from now on, as raw mono 16-bit
  // samples, forgetting what was recorded before.
  void startRecording();
  // The samples recorded so far.
  std::vector<std::int16_t> recorded() const;

  // What the server, its helpers and the recorder said.
  std::string log() const;

 private:
  std::filesystem::path socket() const;
  std::vector<std::string> commandFor(const std::vector<std::string>& argv) const;
  std::vector<std::string> serverEnvironment() const;
  std::unique_ptr<ChildProcess> run(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment) const;
  void waitForSocket(const std::filesystem::path& socket, ChildProcess& process,
                     const std::string& name) const;
  void startPulseAudio();
  void startPipeWire();
  bool succeeds(const std::vector<std::string>& argv) const;
  void runToEnd(const std::vector<std::string>& argv) const;

  const UnprivilegedRun& user_;
  SoundServerKind kind_;
  PipeWireGraph graph_;
  std::filesystem::path root_;  // none: this machine's own
  TemporaryFolder home_;
  TemporaryFolder runtime_;
  std::filesystem::path log_;
  std::vector<std::unique_ptr<ChildProcess>> processes_;  // in the order they started
  std::size_t busProcesses_ = 0;  // the first of them, the session bus, are no sound server
  std::unique_ptr<ChildProcess> recorder_;
};

// A socket where a sound server's would be that takes every connection and
// never answers: the kernel queues the connections, nobody reads them.
class SilentSoundServer {
 public:
  explicit SilentSoundServer(const UnprivilegedRun& user);
  ~SilentSoundServer();
  SilentSoundServer(const SilentSoundServer&) = delete;
  SilentSoundServer& operator=(const SilentSoundServer&) = delete;

  // What a client needs to find the socket.
  std::vector<std::string> clientEnvironment() const;

 private:
  TemporaryFolder folder_;
  int socket_ = -1;
};
