#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sound/cue_sounds.h"
#include "sound/pulse_cues_module.h"

struct pa_mainloop;
struct pa_context;
struct pa_stream;

namespace sound {

// Plays cues through the sound server's client library (PulseAudio's, which
// PipeWire's pulse server speaks too), one at a time: each cue is handed to
// the server whole, replacing what it still holds of the one before. The
// player has no thread of its own and runs only inside play(), on the
// game's cue thread (see cue_thread.h): once a cue has left, nothing of it
// runs until the next one, and no busy machine can starve a cue the server
// already holds. What the server says in between waits in
// the connection and is read on the next cue, which also notices a server
// that went away and connects again. Letting the stream go keeps the
// connection: it costs neither side anything while it is idle, and the cue
// after a silence then pays only for its new stream. The player lives in the
// sound server module (see pulse_cues_module.h).
class PulseCuePlayer final : public ServerCuePlayer {
 public:
  static constexpr int kSampleRate = CueSounds::kSampleRate;

  PulseCuePlayer(std::filesystem::path programDirectory, ReadCueFileFunction readCueFile);
  ~PulseCuePlayer() override;
  PulseCuePlayer(const PulseCuePlayer&) = delete;
  PulseCuePlayer& operator=(const PulseCuePlayer&) = delete;

  bool play(const std::string& cue) override;
  void releaseStream() override;

 private:
  bool readyToPlay();
  bool playAfterStart(const std::vector<std::int16_t>& samples);
  bool followWithSilence(std::size_t cueSamples, std::size_t silence);
  // The cue behind the silence a stream that ran dry needs before it.
  const std::vector<std::int16_t>& behindDryLead(const std::vector<std::int16_t>& samples);
  bool stillConnected();
  bool connect();
  bool openStream();
  // Starts a new stream on silence; waitForServerToRead() waits, not long,
  // until the server has begun to read it.
  void startPlaying();
  void waitForServerToRead();
  // Whether the server has begun to read the stream, asked and answered
  // before `deadline`.
  bool serverHasRead(std::chrono::steady_clock::time_point deadline);
  void releaseServer();
  void send();
  // Runs the connection until `done` holds; false when `most` passed first
  // or the connection broke.
  bool runUntil(const std::function<bool()>& done, std::chrono::microseconds most);

  CueSounds sounds_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::vector<std::int16_t> dryLeadAndCue_;
  std::size_t lastCueSamples_ = 0;
  // Whether a cue goes where the server reads: not before the server has
  // said it reads a new stream, unless a cue has followed its start silence.
  bool serverReads_ = false;
  bool startPending_ = false;  // a new stream's first read not yet waited for
  std::chrono::steady_clock::time_point startWritten_;
  // When the stream runs dry if no cue comes: at once before its first,
  // unless the server has begun to read it.
  std::chrono::steady_clock::time_point silenceEnds_;
};

}  // namespace sound
