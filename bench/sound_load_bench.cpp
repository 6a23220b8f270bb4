// The game's cues and paplay's beside them, on one private PipeWire as
// Debian ships it, while scripts/sound-under-load keeps every CPU busy:
// whole games of the real program under a private Xvfb (F2, the countdown,
// cuts 0.7 s apart, the result), and between each two cuts paplay plays the
// game's knock, a new stream each time, as a desktop's event sounds do. Both
// play to the one sink, in the graph the game's stream sets the pace of, as
// on a player's desktop, and take turns so that the sink's monitor tells
// them apart: each sound heard is the one whose turn it started in. A cue is
// broken when it is not heard whole (a dropout stretches it, a lost start or
// end shortens it) or not heard at all. The game is to break no more cues
// than paplay.
//
// Usage: bench_sound_load <game> <games>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game_on_server.h"
#include "measured_process.h"
#include "report.h"
#include "sound/cue_synth.h"
#include "tests/support/temporary_folder.h"
#include "tests/xvfb/poll_until.h"
#include "tests/xvfb/sound_bursts.h"
#include "tests/xvfb/sound_server.h"
#include "tests/xvfb/x_connection.h"
#include "tests/xvfb/x_window.h"
#include "tests/xvfb/xvfb_server.h"
#include "x_probe.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kTitle = "Vorzen!!Tessavond";
constexpr int kRate = SoundServer::sampleRate;
constexpr const char* kSink = "tessavond";
// As in the desktop tests: cues a tenth of a second apart are one burst,
// and a heard cue is whole within 2 ms of its own length.
constexpr int kBurstGap = kRate / 10;
constexpr int kLengthTolerance = kRate / 500;

constexpr auto kCountdown = 4500ms;
constexpr int kCuts = 10;
// A cut's knock, then paplay's half-way to the next cut: a knock (0.16 s)
// and the way to the sink leave silence enough between them.
constexpr auto kHalfBetweenCuts = 350ms;
constexpr double kPressY = 44, kFirstPressX = 40, kPressStep = 15, kPastTheGoal = 210;
// The result comes 3 s after the goal, the reset 6 s after that.
constexpr auto kResultAndReset = 10s;

int OwnLength(const std::string& cue) {
  return FindBursts(sound::SynthesizeCue(cue, kRate), kBurstGap).at(0).length;
}

// The knock as a wav file for paplay: 16-bit mono PCM.
void WriteKnock(const fs::path& file) {
  const std::vector<std::int16_t> samples = sound::SynthesizeCue("don", kRate);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t));
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
  auto u16 = [&](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

std::vector<std::int16_t> Samples(const fs::path& raw) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<std::int16_t> samples;
  unsigned char pair[2];
  while (in.read(reinterpret_cast<char*>(pair), 2))
    samples.push_back(static_cast<std::int16_t>(pair[0] | (pair[1] << 8)));
  return samples;
}

// Records a sink's monitor into a file for as long as it lives.
class Recording {
 public:
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  Recording(const SoundServer& sound, const fs::path& file, const std::string& sink) : file_(file) {
    process_ = sound.startClient(
        {"sh", "-c",
         "exec parec --raw --format=s16le --channels=1 --rate=" + std::to_string(kRate) +
             " --latency-msec=20 --device=" + sink + ".monitor > \"$0\"",
         file.string()});
    if (!PollUntil(20s, [&] { return Samples(file_).size() > kRate / 10; }))
      throw std::runtime_error("parec recorded nothing of " + sink + " within 20 s");
  }
  std::vector<Burst> bursts() const { return FindBursts(Samples(file_), kBurstGap); }
  // The samples recorded so far: a sound started now is heard after them.
  long long frames() const {
    std::error_code error;
    return static_cast<long long>(fs::file_size(file_, error) / sizeof(std::int16_t));
  }

 private:
  fs::path file_;
  std::unique_ptr<ChildProcess> process_;
};

// How many of the cues expected, by name, were heard whole: a heard burst
// counts for the first expected cue whose length it has, once.
int HeardWhole(const std::map<std::string, int>& expected, const std::vector<Burst>& heard) {
  std::map<std::string, int> unheard = expected;
  int whole = 0;
  for (const Burst& burst : heard) {
    for (auto& [cue, left] : unheard) {
      if (left > 0 && std::abs(burst.length - OwnLength(cue)) <= kLengthTolerance) {
        --left;
        ++whole;
        break;
      }
    }
  }
  return whole;
}

enum class Player { Game, Paplay };

// Whose turn began where in the recording.
struct Turn {
  Player player;
  long long from;
};

// The game and paplay on one sink, the sink's monitor recorded.
class Turns {
 public:
  Turns(const SoundServer& sound, const fs::path& files)
      : sound_(sound), knock_(files / "don.wav"), heard_(sound, files / "heard.raw", kSink) {
    WriteKnock(knock_);
  }

  void begin(Player player) { turns_.push_back({player, heard_.frames()}); }
  void paplay() {
    begin(Player::Paplay);
    paplays_.push_back(sound_.startClient({"paplay", knock_.string()}));
    ++knocks_;
  }
  int knocks() const { return knocks_; }

  // What was heard in the turns of `player`.
  std::vector<Burst> heardFrom(Player player) const {
    std::vector<Burst> heard;
    for (const Burst& burst : heard_.bursts()) {
      const Turn* owner = nullptr;
      for (const Turn& turn : turns_)
        if (turn.from <= burst.start) owner = &turn;
      if (owner != nullptr && owner->player == player) heard.push_back(burst);
    }
    return heard;
  }

 private:
  const SoundServer& sound_;
  fs::path knock_;
  Recording heard_;
  std::vector<Turn> turns_;
  std::vector<std::unique_ptr<ChildProcess>> paplays_;
  int knocks_ = 0;
};

// One game: F2, the countdown's knocks, the cuts with paplay's knocks
// between them, past the goal, the result.
void PlayGame(Display* display, Window window, Turns& turns) {
  turns.begin(Player::Game);
  PressKey(display, XK_F2);
  std::this_thread::sleep_for(kCountdown);
  for (int cut = 0; cut < kCuts; ++cut) {
    MoveOverBoard(display, window, kFirstPressX + cut * kPressStep, kPressY);
    turns.begin(Player::Game);
    ClickLeft(display);
    std::this_thread::sleep_for(kHalfBetweenCuts);
    turns.paplay();
    std::this_thread::sleep_for(kHalfBetweenCuts);
  }
  turns.begin(Player::Game);
  MoveOverBoard(display, window, kPastTheGoal, kPressY);
  std::this_thread::sleep_for(kResultAndReset);
}

void PrintHeard(const char* who, const std::vector<Burst>& heard) {
  std::fprintf(stderr, "bench_sound_load: %s, samples heard:", who);
  for (const Burst& burst : heard) std::fprintf(stderr, " %d", burst.length);
  std::fprintf(stderr, "\n");
}

void Run(const std::string& game, int games) {
  const UnprivilegedRun user;
  SoundServer sound(user, SoundServerKind::PipeWire, false, PipeWireGraph::AsShipped);
  sound.start();
  const TemporaryFolder files;
  user.giveAway(files.path());
  Turns turns(sound, files.path());

  XvfbServer server(1024, 768, 24);
  XConnection x(server.display());
  const TemporaryFolder folder;
  MeasuredProcess program(GameCommand(game, folder, user),
                          GameEnvironment(server.display(), sound, user));
  const Window window = WaitForFirstFrame(x.get(), kTitle, program, 20s).window;
  FocusWindow(x.get(), window);
  for (int played = 0; played < games; ++played) PlayGame(x.get(), window, turns);
  RequestClose(x.get(), window);
  program.waitForEnd(10s);

  // Each game: GameStart, four knocks of the countdown, the cuts' knocks,
  // and GameEnd or gyu.
  const int gameCues = games * (1 + 4 + kCuts + 1);
  const std::vector<Burst> fromGame = turns.heardFrom(Player::Game);
  const int gameWhole = std::min(
      gameCues,
      HeardWhole(
          {{"GameStart", games}, {"don", games * (4 + kCuts)}, {"GameEnd", games}, {"gyu", games}},
          fromGame));
  const std::vector<Burst> fromPaplay = turns.heardFrom(Player::Paplay);
  const int paplayWhole = HeardWhole({{"don", turns.knocks()}}, fromPaplay);
  std::fprintf(stderr, "bench_sound_load: the game %d of %d cues whole, paplay %d of %d\n",
               gameWhole, gameCues, paplayWhole, turns.knocks());
  PrintHeard("the game", fromGame);
  PrintHeard("paplay", fromPaplay);
  const int gameBroken = gameCues - gameWhole, paplayBroken = turns.knocks() - paplayWhole;
  PrintRow({"sound under load, one busy loop per CPU, PipeWire as shipped, " +
                std::to_string(games) + " games: broken cues, the game / paplay beside it",
            std::to_string(gameBroken) + " of " + std::to_string(gameCues) + " / " +
                std::to_string(paplayBroken) + " of " + std::to_string(turns.knocks()),
            "the game's <= paplay's", VerdictOf(gameBroken <= paplayBroken)});
}

}  // namespace

int main(int argc, char** argv) {
  return BenchMain(argc, argv, "<game> <games>",
                   [](char** arguments) { Run(arguments[0], std::atoi(arguments[1])); });
}
