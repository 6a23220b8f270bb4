// From a press on the board to its knock at the sound server: the real
// program under a private Xvfb, playing through a private PulseAudio or
// PipeWire with a null sink, as a player's game would (nothing chooses
// SDL's driver for it). First, fresh programs one after another, each
// timed from F2 to its GameStart, which must be heard whole.
// A press through XTest during a game, timed where the X server takes it
// (its raw button event, read on a connection of this program's own), and
// the first loud sample of the "don" the press plays, read from the sink's
// monitor in fragments of 5 ms, each stamped when it is read. Some presses
// come while the game's stream plays, some after a silence long enough for
// the game to have corked it; each kind has its figures. Last, the game is
// watched idle with its stream corked: it must not wake; then, with the
// recording gone, the sink must sleep, and the server must wake no more
// with the game's corked stream than without the game.
//
// Usage: bench_sound <game> <presses of each kind> <PulseAudio|PipeWire>

#include <X11/keysym.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game_on_server.h"
#include "measured_process.h"
#include "process_usage.h"
#include "report.h"
#include "sound/cue_synth.h"
#include "sound/pulse_cues_module.h"
#include "statistics.h"
#include "tests/support/temporary_folder.h"
#include "tests/unit/test_support.h"
#include "tests/xvfb/child_process.h"
#include "tests/xvfb/poll_until.h"
#include "tests/xvfb/sound_bursts.h"
#include "tests/xvfb/sound_server.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

// After the test helpers, which bring Qt and GoogleTest: Xlib's macros
// would break them.
#include <X11/extensions/XInput2.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kTitle = "Vorzen!!Tessavond";
constexpr double kMedianLimitMs = 10, kWorstLimitMs = 20;
constexpr int kRate = SoundServer::sampleRate;

// The countdown's last knock comes 4 s after F2, with "GO!!".
constexpr auto kCountdown = 4s;
// Longer than the game keeps its device through a silence, with room for a
// late timer.
constexpr auto kReleasingSilence = 6500ms;
// Longer than a knock (0.16 s) and the way to the monitor.
constexpr auto kBetweenPresses = 400ms;
// Per game: a press after a silence, then one while the stream is open;
// twice. The second round ends well before the game's 20 s run out.
constexpr int kOpenPressesAfterSilence = 1, kRoundsPerGame = 2;
// Past the goal; the result comes 3 s later and the reset 6 s after it.
constexpr double kPastTheGoal = 210, kPressY = 44, kFirstPressX = 40, kPressStep = 3;
constexpr auto kResultAndReset = 10s;
constexpr auto kIdleMeasured = 10s;
constexpr auto kSinkSleeps = 15s;

// The recording reads 5 ms at a time, and so asks the null sink to mix at
// least every 5 ms, as a sound card of low latency would. While the game's
// stream plays the figures are the same with 20 ms fragments; once the game
// has corked it, the recording alone sets the sink's pace, and the uncorked
// stream waits for the sink's next mix: with 20 ms fragments, up to 20 ms
// that the game has no part in.
constexpr int kFragmentFrames = kRate / 200;
// A recording's lag behind the monitor that four fragments cover.
constexpr std::chrono::microseconds kSteadyLag{20'000};
// How long after the first loud sample the recording's timing is read.
constexpr int kTieFrames = kRate / 4;
// What must be silent before a press for its knock to be told apart.
constexpr int kQuietBeforeFrames = kRate / 50;
constexpr auto kNoKnockAfter = 1s;
// Knocks a press apart never run into one another.
constexpr int kBurstGap = kRate / 10;
// How far a heard cue's length may be from its own (see the desktop tests).
constexpr int kLengthTolerance = kRate / 500;
// Programs started for their first cue alone.
constexpr int kFirstCuePrograms = 5;
// No player presses F2 sooner once the window shows; the game makes its
// sound server's connection and stream ready in the meantime (a key pressed
// within a few milliseconds of the first frame would wait for that).
constexpr auto kFirstPressAfterFrame = 250ms;

std::string ValueOf(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& variable : environment)
    if (variable.rfind(name + "=", 0) == 0) return variable.substr(name.size() + 1);
  throw std::runtime_error("no " + name + " in the sound server's environment");
}

// The last sample of a fragment and when the fragment was read.
struct Tie {
  long long frame;
  Clock::time_point reached;
};

// Records the sink's monitor as 16-bit mono for as long as it lives.
class MonitorRecorder {
 public:
  MonitorRecorder(const std::string& server, const std::string& source) {
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, kRate, 1};
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = kFragmentFrames * sizeof(std::int16_t);
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "bench_sound", PA_STREAM_RECORD, source.c_str(),
                            "monitor", &sampleFormat, nullptr, &buffer, &error);
    if (stream_ == nullptr)
      throw std::runtime_error(std::string("cannot record the monitor: ") + pa_strerror(error));
    reader_ = std::thread([this] { read(); });
  }
  ~MonitorRecorder() {
    stop_ = true;
    reader_.join();
    pa_simple_free(stream_);
  }
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  // A null sink just made sleeps its first block (PulseAudio's, 2 s) before
  // it hears its monitor's wish for fragments of 5 ms: the monitor stays
  // empty until then, and a stream started in it waits for its end. After
  // it, PulseAudio gives the recording the block's latency for another
  // second or so, falling to 0: the reads' times hold once it is small.
  void waitForSound() const {
    if (!PollUntil(10s, [this] { return frames() > 0 && lag_.load() <= kSteadyLag; }))
      throw std::runtime_error("the monitor did not record at its pace within 10 s");
  }

  long long frames() const {
    const std::lock_guard lock(mutex_);
    return static_cast<long long>(samples_.size());
  }
  std::vector<std::int16_t> samples(long long from, long long to) const {
    const std::lock_guard lock(mutex_);
    to = std::min<long long>(to, static_cast<long long>(samples_.size()));
    if (from >= to) return {};
    return {samples_.begin() + from, samples_.begin() + to};
  }
  // When frame `frame` reached the monitor, by the ties of the frames read
  // up to `kTieFrames` later; nothing until they are read. Their median, as
  // a read may come late.
  std::optional<Clock::time_point> reached(long long frame) const {
    const std::lock_guard lock(mutex_);
    if (samples_.size() < static_cast<std::size_t>(frame + kTieFrames)) return std::nullopt;
    std::vector<double> offsets;  // microseconds, of each tie's time less its frame's
    for (const Tie& tie : ties_) {
      if (tie.frame < frame || tie.frame > frame + kTieFrames) continue;
      const auto since = std::chrono::duration<double, std::micro>(
          tie.reached.time_since_epoch() - framesToDuration(tie.frame - frame));
      offsets.push_back(since.count());
    }
    if (offsets.empty()) return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::micro>(Median(offsets))));
  }

 private:
  static std::chrono::duration<double, std::micro> framesToDuration(long long frames) {
    return std::chrono::duration<double, std::micro>(frames * 1e6 / kRate);
  }

  void read() {
    std::vector<std::int16_t> fragment(kFragmentFrames);
    while (!stop_) {
      int error = 0;
      if (pa_simple_read(stream_, fragment.data(), fragment.size() * sizeof(std::int16_t), &error) <
          0) {
        std::fprintf(stderr, "bench_sound: the recording failed: %s\n", pa_strerror(error));
        return;
      }
      // A fragment is read as soon as it is there, so it is stamped then,
      // with nothing taken off for the way from the monitor to here: what
      // PipeWire says that way takes (5 to 8 ms) put a first cue before the
      // game had even handed it over. The lag the server tells serves only
      // to wait out PulseAudio's first second (see waitForSound()).
      pa_usec_t lag = pa_simple_get_latency(stream_, &error);
      if (lag == static_cast<pa_usec_t>(-1)) lag = 0;
      lag_ = std::chrono::microseconds(lag);
      const Clock::time_point now = Clock::now();
      const std::lock_guard lock(mutex_);
      samples_.insert(samples_.end(), fragment.begin(), fragment.end());
      ties_.push_back({static_cast<long long>(samples_.size()) - 1, now});
    }
  }

  pa_simple* stream_ = nullptr;
  std::atomic<bool> stop_ = false;
  std::atomic<std::chrono::microseconds> lag_{std::chrono::hours(1)};
  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::vector<Tie> ties_;
  std::thread reader_;
};

// Whether the game's stream plays at the server: the server lists a playback
// stream, where only the game plays, that is not corked.
bool StreamPlays(const SoundServer& sound) {
  return sound.listed("sink-inputs").find("Corked: no") != std::string::npos;
}

// The X server's raw button and key presses, on a connection of their own: when the
// server took a press, on the monotonic clock to the millisecond, as the
// server stamps its events.
class RawPresses {
 public:
  explicit RawPresses(const std::string& display) : x_(display) {
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(x_.get(), "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(x_.get(), &major, &minor) != Success)
      throw std::runtime_error("the X server has no XInput 2");
    opcode_ = opcode;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(x_.get(), DefaultRootWindow(x_.get()), &mask, 1);
    XSync(x_.get(), False);
  }

  // Drops the presses reported so far.
  void forget() {
    XSync(x_.get(), False);
    while (XPending(x_.get()) > 0) read();
  }

  // The next press's time; throws when none comes within a second.
  Clock::time_point next() {
    std::optional<Clock::time_point> pressed;
    if (!PollUntil(1s, [&] {
          while (XPending(x_.get()) > 0 && !pressed) pressed = read();
          return pressed.has_value();
        }))
      throw std::runtime_error("the X server reported no press");
    return *pressed;
  }

 private:
  std::optional<Clock::time_point> read() {
    XEvent event;
    XNextEvent(x_.get(), &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != opcode_ ||
        !XGetEventData(x_.get(), cookie))
      return std::nullopt;
    std::optional<Clock::time_point> pressed;
    if (cookie->evtype == XI_RawButtonPress || cookie->evtype == XI_RawKeyPress)
      pressed = onThisClock(static_cast<const XIRawEvent*>(cookie->data)->time);
    XFreeEventData(x_.get(), cookie);
    return pressed;
  }

  // The server's 32-bit milliseconds, which wrap, placed on the steady clock
  // (the same monotonic clock) at the nearest moment they name.
  static Clock::time_point onThisClock(Time serverMilliseconds) {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    const auto behind =
        static_cast<std::uint32_t>(now.count()) - static_cast<std::uint32_t>(serverMilliseconds);
    return Clock::time_point(now - std::chrono::milliseconds(behind));
  }

  XConnection x_;
  int opcode_ = 0;
};

struct Press {
  double milliseconds;
  bool corked;  // the stream rested corked when the key was pressed
};

// Where the game is watched and driven.
struct Watched {
  Display* display;
  Window window;
  const SoundServer& sound;
  MonitorRecorder& monitor;
  RawPresses& presses;
};

// A press at board x `x`, and the time to its knock's first loud sample.
Press MeasurePress(const Watched& game, double x) {
  Display* display = game.display;
  MonitorRecorder& monitor = game.monitor;
  MoveOverBoard(display, game.window, x, kPressY);
  const bool corked = !StreamPlays(game.sound);
  std::this_thread::sleep_for(30ms);
  // A frame already read reached the monitor before the press.
  const long long from = monitor.frames();
  game.presses.forget();
  ClickLeft(display);
  const auto pressed = game.presses.next();
  if (!FindBursts(monitor.samples(std::max(0LL, from - kQuietBeforeFrames), from), kBurstGap)
           .empty())
    throw std::runtime_error("a sound still played when the key was pressed");
  std::optional<long long> knock;
  if (!PollUntil(kNoKnockAfter, [&] {
        const auto bursts = FindBursts(monitor.samples(from, monitor.frames()), kBurstGap);
        if (!bursts.empty()) knock = from + bursts.front().start;
        return knock.has_value();
      }))
    throw std::runtime_error("a press played no knock within 1 s");
  std::optional<Clock::time_point> heard;
  if (!PollUntil(2s, [&] { return (heard = monitor.reached(*knock)).has_value(); }))
    throw std::runtime_error("the recording stopped after a knock");
  return {std::chrono::duration<double, std::milli>(*heard - pressed).count(), corked};
}

// One game: F2, the countdown, and rounds of a press after a silence then
// presses close together; then past the goal, and the result and reset.
void PlayGame(const Watched& game, int rounds, std::vector<Press>& measured) {
  PressKey(game.display, XK_F2);
  std::this_thread::sleep_for(kCountdown);
  double x = kFirstPressX;
  for (int round = 0; round < kRoundsPerGame && round < rounds; ++round) {
    std::this_thread::sleep_for(kReleasingSilence);
    for (int press = 0; press <= kOpenPressesAfterSilence; ++press) {
      if (press > 0) std::this_thread::sleep_for(kBetweenPresses);
      measured.push_back(MeasurePress(game, x));
      x += kPressStep;
    }
  }
  MoveOverBoard(game.display, game.window, kPastTheGoal, kPressY);
  std::this_thread::sleep_for(kResultAndReset);
}

long long IdleWakeUps(pid_t game, const SoundServer& sound) {
  if (!PollUntil(10s, [&] { return !StreamPlays(sound); }))
    throw std::runtime_error("the game's stream played on 10 s after the last cue");
  std::this_thread::sleep_for(1s);
  const ProcessUsage before = ReadProcessUsage(game);
  std::this_thread::sleep_for(kIdleMeasured);
  return (ReadProcessUsage(game) - before).contextSwitches;
}

// The wake-ups of all the server's processes over kIdleMeasured.
long long ServerWakeUps(const SoundServer& sound) {
  auto total = [&] {
    long long switches = 0;
    for (const pid_t pid : sound.serverProcesses())
      switches += ReadProcessUsage(pid).contextSwitches;
    return switches;
  };
  const long long before = total();
  std::this_thread::sleep_for(kIdleMeasured);
  return total() - before;
}

// A sink that nothing plays to and nothing records sleeps once the server's
// idle time (5 s on both, as Debian ships them) has passed.
bool SinkSuspends(const SoundServer& sound) {
  return PollUntil(kSinkSleeps, [&] {
    return sound.listed("sinks short").find("SUSPENDED") != std::string::npos;
  });
}

void PrintPresses(const std::string& server, const std::string& kind,
                  const std::vector<double>& milliseconds) {
  if (milliseconds.empty()) throw std::runtime_error("no press " + kind);
  const double median = Median(milliseconds);
  const double worst = *std::max_element(milliseconds.begin(), milliseconds.end());
  const std::string of = " (of " + std::to_string(milliseconds.size()) + ")";
  PrintRow({"press to sound, " + server + " monitor, " + kind + ": median" + of,
            Milliseconds(median), "<= 10 ms", VerdictOf(median <= kMedianLimitMs)});
  PrintRow({"press to sound, " + server + " monitor, " + kind + ": worst" + of, Milliseconds(worst),
            "<= 20 ms", VerdictOf(worst <= kWorstLimitMs)});
}

// The game's first cue, GameStart on F2, as the sink plays it: how long
// after the key, and how long it lasts against its own sound.
struct FirstCue {
  double milliseconds;
  int heardSamples;
};

FirstCue MeasureFirstCue(const Watched& game) {
  MonitorRecorder& monitor = game.monitor;
  const long long from = monitor.frames();
  game.presses.forget();
  PressKey(game.display, XK_F2);
  const auto pressed = game.presses.next();
  std::optional<Burst> cue;
  // The countdown's first knock comes a second after the key.
  if (!PollUntil(3s, [&] {
        const auto bursts = FindBursts(monitor.samples(from, monitor.frames()), kBurstGap, false);
        if (!bursts.empty()) cue = bursts.front();
        return cue.has_value();
      }))
    throw std::runtime_error("F2 played no GameStart within 3 s");
  std::optional<Clock::time_point> heard;
  if (!PollUntil(2s, [&] { return (heard = monitor.reached(from + cue->start)).has_value(); }))
    throw std::runtime_error("the recording stopped after GameStart");
  return {std::chrono::duration<double, std::milli>(*heard - pressed).count(), cue->length};
}

void PrintFirstCues(const std::string& server, const std::vector<FirstCue>& cues) {
  const int own = FindBursts(sound::SynthesizeCue("GameStart", kRate), kBurstGap).at(0).length;
  std::vector<double> milliseconds;
  int whole = 0;
  std::fprintf(stderr, "bench_sound, %s, first cues (ms, samples heard of %d):", server.c_str(),
               own);
  for (const FirstCue& cue : cues) {
    milliseconds.push_back(cue.milliseconds);
    if (std::abs(cue.heardSamples - own) <= kLengthTolerance) ++whole;
    std::fprintf(stderr, " %.2f/%d", cue.milliseconds, cue.heardSamples);
  }
  std::fprintf(stderr, "\n");
  const double median = Median(milliseconds);
  const double worst = *std::max_element(milliseconds.begin(), milliseconds.end());
  const std::string of = " (of " + std::to_string(cues.size()) + " programs)";
  PrintRow({"first cue of the program, F2 to sound, " + server + " monitor: median" + of,
            Milliseconds(median), "<= 10 ms", VerdictOf(median <= kMedianLimitMs)});
  PrintRow({"first cue of the program, F2 to sound, " + server + " monitor: worst" + of,
            Milliseconds(worst), "<= 20 ms", VerdictOf(worst <= kWorstLimitMs)});
  PrintRow({"first cue of the program heard whole, " + server + of,
            std::to_string(whole) + " of " + std::to_string(cues.size()), "every one",
            VerdictOf(whole == static_cast<int>(cues.size()))});
}

// A fresh program's first cue, `count` times, each program ended after it.
std::vector<FirstCue> FirstCues(const std::string& game, const SoundServer& sound,
                                MonitorRecorder& monitor, const std::string& display, Display* x,
                                const UnprivilegedRun& user, int count) {
  std::vector<FirstCue> cues;
  RawPresses raw(display);
  for (int run = 0; run < count; ++run) {
    const TemporaryFolder folder;
    MeasuredProcess program(GameCommand(game, folder, user), GameEnvironment(display, sound, user));
    const Window window = WaitForFirstFrame(x, kTitle, program, 20s).window;
    FocusWindow(x, window);
    std::this_thread::sleep_for(kFirstPressAfterFrame);
    cues.push_back(MeasureFirstCue({x, window, sound, monitor, raw}));
    RequestClose(x, window);
    program.waitForEnd(10s);
  }
  return cues;
}

SoundServerKind KindNamed(const std::string& name) {
  for (const SoundServerKind kind : {SoundServerKind::PulseAudio, SoundServerKind::PipeWire})
    if (name == NameOf(kind)) return kind;
  throw std::runtime_error("no sound server called " + name + " (PulseAudio, PipeWire)");
}

void Run(const std::string& game, int presses, const std::string& serverName) {
  const SoundServerKind kind = KindNamed(serverName);
  const UnprivilegedRun user;
  // PipeWire as a player's desktop runs it; BENCH_SOUND_ROOT names another
  // Debian's root whose server is measured instead.
  SoundServer sound(user, kind, false, PipeWireGraph::AsShipped);
  const char* root = std::getenv("BENCH_SOUND_ROOT");
  const std::string label =
      serverName +
      (root != nullptr ? std::string(" in ") + fs::path(root).filename().string() : "");
  if (root != nullptr) sound.runIn(root);
  sound.start();
  const std::vector<std::string> client = sound.clientEnvironment();
  // The server lets in clients that show its cookie.
  setenv("PULSE_COOKIE", sound.cookie().c_str(), 1);
  std::optional<MonitorRecorder> monitor(std::in_place, ValueOf(client, "PULSE_SERVER"),
                                         "tessavond.monitor");

  XvfbServer server(1024, 768, 24);
  XConnection x(server.display());
  monitor->waitForSound();
  const std::vector<FirstCue> firstCues =
      FirstCues(game, sound, *monitor, server.display(), x.get(), user, kFirstCuePrograms);

  const TemporaryFolder folder;
  MeasuredProcess program(GameCommand(game, folder, user),
                          GameEnvironment(server.display(), sound, user));
  const Window window = WaitForFirstFrame(x.get(), kTitle, program, 20s).window;
  FocusWindow(x.get(), window);
  RawPresses raw(server.display());
  const Watched watched{x.get(), window, sound, *monitor, raw};
  std::vector<Press> measured;
  // A round has one press of each kind.
  for (int rounds = presses; rounds > 0; rounds -= kRoundsPerGame)
    PlayGame(watched, rounds, measured);
  const long long wakeUps = IdleWakeUps(program.pid(), sound);
  // The game waits with its stream corked; with the recording gone too, the
  // sink may sleep, and the server is watched with the game and without.
  monitor.reset();
  const bool suspended = SinkSuspends(sound);
  const long long serverWithGame = ServerWakeUps(sound);
  RequestClose(x.get(), window);
  program.waitForEnd(10s);
  // The server has done with the game's leaving by then.
  std::this_thread::sleep_for(3s);
  const long long serverAlone = ServerWakeUps(sound);

  std::vector<double> playing, corked;
  std::fprintf(stderr, "bench_sound, %s (* corked):", label.c_str());
  for (const Press& press : measured) {
    (press.corked ? corked : playing).push_back(press.milliseconds);
    std::fprintf(stderr, " %.2f%s", press.milliseconds, press.corked ? "*" : "");
  }
  std::fprintf(stderr, " ms; idle %lld wake-ups\n", wakeUps);
  PrintFirstCues(label, firstCues);
  PrintPresses(label, "stream playing", playing);
  PrintPresses(label, "after a silence, stream corked", corked);
  PrintRow({"idle 10 s, the stream corked, " + label + ": wake-ups", std::to_string(wakeUps),
            "0 (no timer wake-ups)", VerdictOf(wakeUps == 0)});
  PrintRow({"idle, the stream corked, nothing recording, " + label + ": the sink suspended",
            suspended ? "yes" : "no", "yes", VerdictOf(suspended)});
  PrintRow({"idle 10 s, the sink suspended, " + label +
                ": the server's wake-ups, with the game's corked stream / without the game",
            std::to_string(serverWithGame) + " / " + std::to_string(serverAlone),
            "no more with the game", VerdictOf(serverWithGame <= serverAlone)});
}

}  // namespace

int main(int argc, char** argv) {
  return BenchMain(argc, argv, "<game> <presses> <PulseAudio|PipeWire>", [](char** arguments) {
    Run(arguments[0], std::atoi(arguments[1]), arguments[2]);
  });
}
