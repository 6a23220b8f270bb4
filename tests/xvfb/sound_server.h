#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/test_support.h"

// The sound server cannot run here: the test is skipped with this reason.
class SoundServerUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A private PulseAudio with one null sink, run as `user`, in folders of its
// own: its socket is reachable only through them.
class SoundServer {
 public:
  static constexpr int sampleRate = 44100;

  explicit SoundServer(const UnprivilegedRun& user);

  // What a client of this server (run as the same user) needs.
  std::vector<std::string> clientEnvironment() const;

  // Starts recording what the sink plays, as raw mono 16-bit samples.
  void startRecording();
  // The samples recorded so far.
  std::vector<std::int16_t> recorded() const;

 private:
  const UnprivilegedRun& user_;
  TemporaryFolder home_;
  TemporaryFolder runtime_;
  std::unique_ptr<ChildProcess> server_;
  std::unique_ptr<ChildProcess> recorder_;
};
