#include "sound/pulse_cue_player.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace sound {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A local server answers within milliseconds. One that has not within this
// is as good as none for this cue, which then takes the other way out.
constexpr auto kConnectTimeout = 250ms;
// What the cue waits for its bytes to leave: with shared memory (PulseAudio)
// they are a few bytes in one message; over the socket (PipeWire) a second
// of sound is 88 KB.
constexpr auto kSendTimeout = 2ms;
// How long a new stream's first cue waits for the server to read from the
// stream: PulseAudio does at its sink's next mix, within milliseconds;
// PipeWire once the stream is linked into its graph, a cycle or two, of 1024
// frames (21 ms) in the tests and as the streams ask on a desktop. The wait
// holds only the cue thread; a cue that waited this long follows the start
// silence, which lasts as long.
constexpr auto kLongestStart = 100ms;
constexpr auto kBetweenQuestions = 1ms;

// What the server said since the last cue is read in well under this: a
// request for data every kRequestBytes while the stream plays silence.
constexpr auto kMostReading = 5ms;

constexpr pa_sample_spec kCueFormat{PA_SAMPLE_S16NE, CueSounds::kSampleRate, 1};
constexpr std::uint32_t kFrameBytes = sizeof(std::int16_t);
// The latency the sink is asked for: 5 ms, the least PipeWire's pulse server
// gives a stream; a press waits that long at most before its cue sounds.
constexpr std::uint32_t kMillisecondBytes = CueSounds::kSampleRate / 1000 * kFrameBytes;
constexpr std::uint32_t kLatencyBytes = 5 * kMillisecondBytes;
// The server asks for more data each time this much has been played (also of
// the silence between cues), and the player reads the requests only on its
// next cue: 20 of them a second.
constexpr std::uint32_t kRequestBytes = 10 * kLatencyBytes;

// A cue that comes to a stream that ran dry has the sink rewind what it
// mixed ahead since, at most its latency: a moment of silence before that
// cue is what the rewind takes.
constexpr std::size_t kDryLeadSamples = (kLatencyBytes + kMillisecondBytes) / kFrameBytes;

constexpr std::size_t SamplesIn(std::chrono::milliseconds duration) {
  return static_cast<std::size_t>(duration.count()) * CueSounds::kSampleRate / 1000;
}

// The silence written after each cue: cues closer together than this (a
// countdown's knocks, cuts) find the stream still playing. Over a socket
// (PipeWire) it is 130 KB, which leaves with the cue.
constexpr auto kSilenceAfterCue = 1500ms;
constexpr std::size_t kSilenceAfterCueSamples = SamplesIn(kSilenceAfterCue);
// A stream whose silence ends within this may have run dry by the time the
// cue reaches the server.
constexpr auto kDryMargin = 50ms;
// A new stream plays this much silence: a cue that comes once the server
// reads it finds it playing.
constexpr auto kStartSilence = 2 * kDryMargin;
constexpr std::size_t kStartSamples = SamplesIn(kStartSilence);

std::chrono::microseconds DurationOf(std::size_t samples) {
  return std::chrono::microseconds(std::int64_t{1'000'000} * static_cast<std::int64_t>(samples) /
                                   CueSounds::kSampleRate);
}

// Zeros for the silence the stream plays between cues, written as it is:
// at most the silence after a cue and the rest of the longest cue a wav file
// may hold (10 s) before it.
bool WriteSilence(pa_stream* stream, std::size_t samples, pa_seek_mode_t seek) {
  static const std::vector<std::int16_t> silence(kSilenceAfterCueSamples +
                                                 10 * std::size_t{CueSounds::kSampleRate});
  const std::size_t written = std::min(samples, silence.size());
  return pa_stream_write(stream, silence.data(), written * sizeof(std::int16_t), nullptr, 0,
                         seek) == 0;
}

pa_buffer_attr CueBuffer() {
  pa_buffer_attr buffer{};
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  // With PA_STREAM_ADJUST_LATENCY both PulseAudio and PipeWire ask the sink
  // for (tlength - 2 minreq) / 2.
  buffer.minreq = kRequestBytes;
  buffer.tlength = 2 * kRequestBytes + 2 * kLatencyBytes;
  // The stream never stops: between cues it plays silence, and a cue is
  // written where playing goes on. A stream that stopped on running dry
  // would, on the next cue, have the sink rewind what it had mixed ahead,
  // which its monitor (a recording, a visualiser) never hears.
  buffer.prebuf = 0;
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  return buffer;
}

}  // namespace

PulseCuePlayer::PulseCuePlayer(std::filesystem::path programDirectory,
                               ReadCueFileFunction readCueFile)
    : sounds_(std::move(programDirectory), readCueFile) {}

PulseCuePlayer::~PulseCuePlayer() { releaseServer(); }

// The cue is written where the server reads, over the silence it may still
// hold, and is followed by silence again, so that the next cue finds the
// stream playing. A stream that ran dry has the sink, on its next sound,
// rewind what it has mixed ahead so as to play the sound at once; on a
// loaded machine that rewind can reach past the silence before the cue, and
// the sink's monitor (a recording, a visualiser) loses the cue's start. A
// cue that finds the stream playing is not rewound: it follows what the sink
// has mixed already, at most its latency. The silence after a cue reaches
// past whatever is left of the cue before, so nothing of that one sounds
// after it.
bool PulseCuePlayer::play(const std::string& cue) {
  if (!readyToPlay()) return false;
  // Made, on a cue's first use, while the server begins to read a new stream.
  const std::vector<std::int16_t>& samples = sounds_.of(cue);
  if (startPending_) waitForServerToRead();
  if (!serverReads_) return playAfterStart(samples);
  const bool ranDry = Clock::now() + kDryMargin >= silenceEnds_;
  const std::size_t stillHeld = ranDry ? 0 : lastCueSamples_;
  const std::size_t silence =
      kSilenceAfterCueSamples + stillHeld - std::min(stillHeld, samples.size());
  const std::vector<std::int16_t>& written = ranDry ? behindDryLead(samples) : samples;
  if (pa_stream_write(stream_, written.data(), written.size() * sizeof(std::int16_t), nullptr, 0,
                      PA_SEEK_RELATIVE_ON_READ) < 0) {
    releaseServer();
    return false;
  }
  return followWithSilence(samples.size(), silence);
}

// A server that has not begun to read a new stream plays its start silence
// first when it does, rewind and all, and the cue after it: later than a
// cue to a playing stream, but whole.
bool PulseCuePlayer::playAfterStart(const std::vector<std::int16_t>& samples) {
  if (pa_stream_write(stream_, samples.data(), samples.size() * sizeof(std::int16_t), nullptr, 0,
                      PA_SEEK_RELATIVE) < 0) {
    releaseServer();
    return false;
  }
  // The next cue goes as to a stream that ran dry, unless it finds this one
  // still playing.
  serverReads_ = true;
  return followWithSilence(samples.size(), kSilenceAfterCueSamples);
}

bool PulseCuePlayer::followWithSilence(std::size_t cueSamples, std::size_t silence) {
  // The cue leaves before the silence is copied.
  send();
  if (!WriteSilence(stream_, silence, PA_SEEK_RELATIVE)) {
    releaseServer();
    return false;
  }
  lastCueSamples_ = cueSamples;
  silenceEnds_ = Clock::now() + DurationOf(cueSamples + silence);
  send();
  return true;
}

// The silence and the cue go in one write, whose first part (up to 64 KB)
// the server takes in whole, more than a graph cycle reads. PipeWire's pulse
// server, finding less than a cycle's worth in a stream that ran dry, plays
// what it finds and moves on by a whole cycle: a cue that followed its
// silence in a write of its own would lose its start to that cycle.
const std::vector<std::int16_t>& PulseCuePlayer::behindDryLead(
    const std::vector<std::int16_t>& samples) {
  dryLeadAndCue_.assign(kDryLeadSamples, 0);
  dryLeadAndCue_.insert(dryLeadAndCue_.end(), samples.begin(), samples.end());
  return dryLeadAndCue_;
}

void PulseCuePlayer::releaseStream() {
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    // Nothing runs the connection until the next cue: the server hears of
    // the stream's end now.
    send();
  }
  lastCueSamples_ = 0;
  silenceEnds_ = {};
}

void PulseCuePlayer::releaseServer() {
  releaseStream();
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  if (loop_ != nullptr) pa_mainloop_free(loop_);
  loop_ = nullptr;
}

bool PulseCuePlayer::readyToPlay() {
  if (!stillConnected() && !connect()) return false;
  if (stream_ == nullptr && !openStream()) {
    releaseServer();
    return false;
  }
  return true;
}

// Reads what the server said since the last cue; a server that went away
// or restarted has closed the connection by then.
bool PulseCuePlayer::stillConnected() {
  if (loop_ == nullptr) return false;
  const auto deadline = Clock::now() + kMostReading;
  while (Clock::now() < deadline && pa_mainloop_iterate(loop_, 0, nullptr) > 0) {
  }
  if (pa_context_get_state(context_) == PA_CONTEXT_READY &&
      (stream_ == nullptr || pa_stream_get_state(stream_) == PA_STREAM_READY)) {
    return true;
  }
  releaseServer();
  return false;
}

bool PulseCuePlayer::connect() {
  loop_ = pa_mainloop_new();
  if (loop_ == nullptr) return false;
  context_ = pa_context_new(pa_mainloop_get_api(loop_), "Vorzen!!Tessavond");
  // Without a server the connection fails here, before any waiting: no
  // socket, or nobody behind it. The client library must not start one.
  if (context_ == nullptr ||
      pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    releaseServer();
    return false;
  }
  const bool contextReady = runUntil(
      [this] {
        const pa_context_state_t state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
      },
      kConnectTimeout);
  if (!contextReady || pa_context_get_state(context_) != PA_CONTEXT_READY) {
    releaseServer();
    return false;
  }
  return true;
}

bool PulseCuePlayer::openStream() {
  stream_ = pa_stream_new(context_, "cues", &kCueFormat, nullptr);
  const pa_buffer_attr buffer = CueBuffer();
  if (stream_ == nullptr ||
      pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                 nullptr) < 0 ||
      !runUntil(
          [this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
          },
          kConnectTimeout) ||
      pa_stream_get_state(stream_) != PA_STREAM_READY) {
    return false;
  }
  startPlaying();
  return true;
}

// A new stream's first sound has PulseAudio rewind all its sink has mixed
// ahead (about 10 ms with a null sink): the stream starts on silence, so
// that the cue is a later sound. Once the server has read from the stream,
// that rewind is behind it, and the cue is written where the stream plays,
// as over the silence after a cue. Neither server says so by itself in
// every case (PulseAudio tells of a start only after the stream ran empty),
// so the player asks, once the silence has left and the cue's sound is
// made. Not waited for long: a server that has not read by then costs the
// cue no more than that, and the cue then follows the silence.
void PulseCuePlayer::startPlaying() {
  serverReads_ = false;
  startPending_ = WriteSilence(stream_, kStartSamples, PA_SEEK_RELATIVE_ON_READ);
  send();
  startWritten_ = Clock::now();
}

void PulseCuePlayer::waitForServerToRead() {
  startPending_ = false;
  const auto deadline = startWritten_ + kLongestStart;
  while (Clock::now() < deadline) {
    if (serverHasRead(deadline)) {
      serverReads_ = true;
      silenceEnds_ = Clock::now() + kStartSilence;
      return;
    }
    runUntil([] { return false; }, kBetweenQuestions);
  }
}

bool PulseCuePlayer::serverHasRead(Clock::time_point deadline) {
  bool answered = false;
  pa_operation* question = pa_stream_update_timing_info(
      stream_, [](pa_stream*, int, void* flag) { *static_cast<bool*>(flag) = true; }, &answered);
  if (question == nullptr) return false;
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
  if (!runUntil([&answered] { return answered; }, left)) {
    // The answer that comes later has nobody to tell.
    pa_operation_cancel(question);
  }
  pa_operation_unref(question);
  const pa_timing_info* timing = answered ? pa_stream_get_timing_info(stream_) : nullptr;
  return timing != nullptr && timing->read_index_corrupt == 0 && timing->read_index > 0;
}

// The cue leaves for the server now, not on the next one; what does not
// leave at once (over a socket, the silence after it) leaves on the next.
void PulseCuePlayer::send() {
  runUntil([this] { return pa_context_is_pending(context_) == 0; }, kSendTimeout);
}

bool PulseCuePlayer::runUntil(const std::function<bool()>& done, std::chrono::microseconds most) {
  const auto deadline = Clock::now() + most;
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    const int timeout = left > 0us ? static_cast<int>(left.count()) : 0;
    if (pa_mainloop_prepare(loop_, timeout) < 0 || pa_mainloop_poll(loop_) < 0 ||
        pa_mainloop_dispatch(loop_) < 0) {
      return false;
    }
    if (left <= 0us) return done();
  }
  return true;
}

}  // namespace sound
