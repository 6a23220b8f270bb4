#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "forms/program.h"
#include "forms/timer.h"
#include "platform/file_io.h"
#include "sound/cue_synth.h"
#include "sound/cue_thread.h"
#include "sound/read_cue_file.h"
#include "sound/sdl_cue_player.h"
#include "sound/sdl_cues_loader.h"
#include "sound/server_or_sdl_player.h"
#include "sound/wav_file.h"
#include "tests/unit/test_support.h"

namespace {

using sound::SdlCuePlayer;
using sound::SynthesizeCue;
namespace fs = std::filesystem;

constexpr int kRate = SdlCuePlayer::kSampleRate;
const std::vector<std::string> kNamedCues = {"GameStart", "don", "bu", "kuru",
                                             "GameEnd",   "gyu", "pp"};
const std::string kSomeUnknownCue = "no such cue";

std::uint32_t BytesOf(const std::string& cue) {
  return static_cast<std::uint32_t>(SynthesizeCue(cue, kRate).size() * sizeof(std::int16_t));
}

int PeakOf(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (const std::int16_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
  return peak;
}

// How unlike two sounds are: 0 for equal ones, about 1 or more for unrelated ones.
double Unlikeness(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
  const std::size_t longest = std::max(a.size(), b.size());
  double difference = 0.0, energy = 0.0;
  for (std::size_t i = 0; i < longest; ++i) {
    const double x = i < a.size() ? a[i] : 0.0;
    const double y = i < b.size() ? b[i] : 0.0;
    difference += (x - y) * (x - y);
    energy += x * x + y * y;
  }
  return difference / energy;
}

TEST(SoundSynth, EveryCueIsAudibleShortClicklessAndUnclipped) {
  std::vector<std::string> cues = kNamedCues;
  cues.push_back(kSomeUnknownCue);
  for (const std::string& cue : cues) {
    SCOPED_TRACE(cue);
    const std::vector<std::int16_t> samples = SynthesizeCue(cue, kRate);
    ASSERT_FALSE(samples.empty());
    EXPECT_LT(samples.size(), 2u * kRate);
    EXPECT_GT(PeakOf(samples), 8000);
    EXPECT_LT(PeakOf(samples), 32767);
    EXPECT_LE(std::abs(samples.front()), 100);
    EXPECT_LE(std::abs(samples.back()), 100);
  }
}

TEST(SoundSynth, EveryCueSoundsUnlikeEveryOther) {
  std::vector<std::string> cues = kNamedCues;
  cues.push_back(kSomeUnknownCue);
  for (std::size_t i = 0; i < cues.size(); ++i) {
    for (std::size_t j = i + 1; j < cues.size(); ++j) {
      EXPECT_GT(Unlikeness(SynthesizeCue(cues[i], kRate), SynthesizeCue(cues[j], kRate)), 0.5)
          << cues[i] << " and " << cues[j];
    }
  }
}

TEST(SoundSynth, AnyUnknownNameGetsTheDefaultSound) {
  const std::vector<std::int16_t> fallback = SynthesizeCue(kSomeUnknownCue, kRate);
  for (const char* cue : {"", "DON", "don ", "../x", "GameStart\n"}) {
    EXPECT_EQ(SynthesizeCue(cue, kRate), fallback) << '"' << cue << '"';
  }
}

TEST(SoundSynth, TheRateSetsTheSampleCount) {
  const double seconds = static_cast<double>(SynthesizeCue("GameEnd", kRate).size()) / kRate;
  const double atLowRate = static_cast<double>(SynthesizeCue("GameEnd", 8000).size()) / 8000;
  EXPECT_NEAR(atLowRate, seconds, 0.001);
  for (const int rate : {0, -44100, 7999, 192001, 1'000'000'000}) {
    EXPECT_TRUE(SynthesizeCue("GameEnd", rate).empty()) << rate;
  }
}

// A sine tone as a PCM wav of the given format, written byte by byte.
void WriteWav(const fs::path& file, int channels, int bitsPerSample, int rate, int frames) {
  std::ofstream out(file, std::ios::binary);
  const auto put = [&out](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const int frameBytes = channels * bitsPerSample / 8;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * frameBytes);
  out.write("RIFF", 4);
  put(36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  put(16, 4);
  put(1, 2);  // PCM
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * frameBytes), 4);
  put(static_cast<std::uint32_t>(frameBytes), 2);
  put(static_cast<std::uint32_t>(bitsPerSample), 2);
  out.write("data", 4);
  put(dataBytes, 4);
  for (int frame = 0; frame < frames; ++frame) {
    const double level = 0.5 * std::sin(frame * 0.05);
    for (int channel = 0; channel < channels; ++channel) {
      if (bitsPerSample == 8) {
        put(static_cast<std::uint32_t>(128 + std::lround(level * 127)), 1);
      } else {
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(level * 32767))), 2);
      }
    }
  }
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The dummy driver plays in real time, so between queueing and looking a few
// device buffers may already have been played. A tenth of a second of slack
// is far below the length of any cue these tests compare.
constexpr std::uint32_t kPlayedMeanwhile = kRate / 10 * sizeof(std::int16_t);

void ExpectQueued(const SdlCuePlayer& player, std::uint32_t bytes) {
  EXPECT_LE(player.queuedBytes(), bytes);
  EXPECT_GT(player.queuedBytes() + kPlayedMeanwhile, bytes);
}

// The wav files these tests write last three quarters of a second, a length
// no built-in cue has, so a queue of that length shows the file was played.
constexpr double kWavSeconds = 0.75;
constexpr auto kWavBytes = static_cast<std::uint32_t>(kRate * kWavSeconds * sizeof(std::int16_t));

void WriteWav(const fs::path& file, int channels, int bitsPerSample, int rate) {
  WriteWav(file, channels, bitsPerSample, rate, static_cast<int>(rate * kWavSeconds));
}

void AssertTheWavIsTellableFrom(const std::string& cue) {
  const std::uint32_t builtIn = BytesOf(cue);
  ASSERT_GT(std::max(builtIn, kWavBytes) - std::min(builtIn, kWavBytes), kPlayedMeanwhile) << cue;
}

class SoundPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other builds may run the same test at the same time.
    programDirectory_ = fs::temp_directory_path() /
                        ("sound_test_" + std::to_string(getpid()) + "_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(programDirectory_);
    fs::create_directories(programDirectory_);
  }
  void TearDown() override { fs::remove_all(programDirectory_); }

  ScopedEnvironment driver_{"SDL_AUDIODRIVER", "dummy"};
  fs::path programDirectory_;
};

TEST_F(SoundPlayer, OpensTheDeviceOnFirstUseAndReleasesAudioWhenDestroyed) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "another part of the program holds SDL audio";
  {
    SdlCuePlayer player(programDirectory_, sound::ReadCueFile);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(player.queuedBytes(), 0u);
    player.play("don");
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    ExpectQueued(player, BytesOf("don"));
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// The disk driver, slowed to a buffer a second, plays next to nothing while
// the test looks, however busy the machine.
TEST_F(SoundPlayer, ANewCueCutsOffTheOneStillPlaying) {
  const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk"), delay("SDL_DISKAUDIODELAY", "1000"),
      file("SDL_DISKAUDIOFILE", (programDirectory_ / "played.raw").string());
  SdlCuePlayer player(programDirectory_, sound::ReadCueFile);
  ASSERT_GT(BytesOf("GameEnd"), BytesOf("pp") + kPlayedMeanwhile);
  player.play("GameEnd");
  ExpectQueued(player, BytesOf("GameEnd"));
  player.play("pp");
  ExpectQueued(player, BytesOf("pp"));
  for (int cut = 0; cut < 3; ++cut) player.play("don");
  ExpectQueued(player, BytesOf("don"));
}

TEST_F(SoundPlayer, AWavBesideTheProgramReplacesTheBuiltInSound) {
  struct Case {
    const char* cue;
    int channels, bitsPerSample, rate;
  };
  for (const Case& c :
       {Case{"don", 1, 16, kRate}, Case{"bu", 2, 8, 22050}, Case{"my cue", 1, 16, 48000}}) {
    SCOPED_TRACE(c.cue);
    AssertTheWavIsTellableFrom(c.cue);
    WriteWav(programDirectory_ / (std::string(c.cue) + ".wav"), c.channels, c.bitsPerSample,
             c.rate);
    SdlCuePlayer player(programDirectory_, sound::ReadCueFile);
    player.play(c.cue);
    EXPECT_LE(player.queuedBytes(), kWavBytes + 16);  // resampling may round by a few frames
    EXPECT_GT(player.queuedBytes() + kPlayedMeanwhile, kWavBytes);
  }
}

// Looked at in the sounds themselves, not in what a device running in real
// time has left of them.
TEST_F(SoundPlayer, ABrokenWavFallsBackToTheBuiltInSound) {
  using namespace std::string_literals;
  WriteText(programDirectory_ / "bu.wav", "RIFF\x24\0\0\0WAVEnot a wav at all"s);
  WriteText(programDirectory_ / "gyu.wav", "");
  WriteWav(programDirectory_ / "pp.wav", 1, 16, kRate, 0);  // a well-formed file without sound
  fs::create_directory(programDirectory_ / "kuru.wav");
  MakeFifo(programDirectory_ / "don.wav");
  MakeLinkLoop(programDirectory_ / "GameEnd.wav");
  // Longer than a cue may be (11 s in 1 MB), and larger than a cue's file may
  // be (7 s in 4.9 MB).
  WriteWav(programDirectory_ / "GameStart.wav", 1, 16, kRate, kRate * 11);
  WriteWav(programDirectory_ / "my cue.wav", 8, 16, kRate, kRate * 7);
  SdlCuePlayer player(programDirectory_, sound::ReadCueFile);
  for (const std::string cue : {"bu", "gyu", "pp", "kuru", "don", "GameEnd", "GameStart"}) {
    SCOPED_TRACE(cue);
    EXPECT_EQ(player.soundOf(cue), SynthesizeCue(cue, kRate));
  }
  EXPECT_EQ(player.soundOf("my cue"), SynthesizeCue(kSomeUnknownCue, kRate));
}

TEST_F(SoundPlayer, AWavIsReadOnceAndKeptWhileTheDeviceIsLetGo) {
  WriteWav(programDirectory_ / "pp.wav", 1, 16, kRate);
  SdlCuePlayer player(programDirectory_, sound::ReadCueFile);
  player.play("pp");
  const std::vector<std::int16_t> fromTheFile = player.soundOf("pp");
  ASSERT_EQ(fromTheFile.size(), kWavBytes / sizeof(std::int16_t));
  player.releaseDevice();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(player.queuedBytes(), 0u);
  fs::remove(programDirectory_ / "pp.wav");
  player.play("pp");
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "opened again";
  EXPECT_EQ(player.soundOf("pp"), fromTheFile) << "not read again";
}

// The game's player: each cue puts the release back by the whole silence,
// and only a silence that lasts lets the device go.
TEST_F(SoundPlayer, TheGamesPlayerLetsTheDeviceGoWhenSilentAndOpensItForTheNextCue) {
  forms::Timer::useManualClock(true);
  sound::CueThread player(std::make_unique<sound::ServerOrSdlPlayer>(programDirectory_));
  EXPECT_FALSE(player.silence().pending()) << "nothing to let go before the first cue";
  player.play("pp");
  player.play("kuru");
  player.waitUntilIdle();
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  ASSERT_TRUE(player.silence().pending());
  player.silence().elapse();
  player.waitUntilIdle();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "let go";
  EXPECT_FALSE(player.silence().pending());
  player.play("pp");
  player.waitUntilIdle();
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "opened again";
  EXPECT_TRUE(player.silence().pending());
}

TEST_F(SoundPlayer, ANameThatIsNoPlainFileNameNeverReachesTheFileSystem) {
  // Every one of these files would be found if the name were used as given.
  const fs::path program = programDirectory_ / "program";
  fs::create_directories(program / "a");
  const std::vector<std::pair<std::string, fs::path>> traps = {
      {"../x", programDirectory_ / "x.wav"},
      {"a/b", program / "a" / "b.wav"},
      {"a\\b", program / "a\\b.wav"},
      {"..", program / "...wav"},
      {".", program / "..wav"},
      {"", program / ".wav"},
      {"c:d", program / "c:d.wav"}};
  AssertTheWavIsTellableFrom(kSomeUnknownCue);
  for (const auto& [cue, file] : traps) WriteWav(file, 1, 16, kRate);
  SdlCuePlayer player(program, sound::ReadCueFile);
  for (const auto& [cue, file] : traps) {
    SCOPED_TRACE(cue);
    player.play(cue);
    ExpectQueued(player, BytesOf(kSomeUnknownCue));
  }
}

TEST_F(SoundPlayer, WithoutADeviceEveryCueIsSilent) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "another part of the program holds SDL audio";
  SdlCuePlayer player(programDirectory_, sound::ReadCueFile);
  {
    ScopedEnvironment noDriver("SDL_AUDIODRIVER", "no-such-driver");
    for (const std::string cue : {"GameStart", "don", "don", kSomeUnknownCue.c_str()}) {
      player.play(cue);
      EXPECT_EQ(player.queuedBytes(), 0u);
    }
  }
  // A working driver now, but a failed device is not tried again on every cue.
  player.play("don");
  EXPECT_EQ(player.queuedBytes(), 0u);
}

// A wav's bytes from its fmt chunk's body and its sample bytes, with an odd
// chunk of something else between them, which is padded as files pad it.
std::string WavBytes(const std::string& format, const std::string& data) {
  const auto size = [](std::size_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
  };
  const std::string chunks = "fmt " + size(format.size()) + format + "LIST" + size(3) + "abc" +
                             std::string(1, '\0') + "data" + size(data.size()) + data;
  return "RIFF" + size(4 + chunks.size()) + "WAVE" + chunks;
}

std::string FormatChunk(int coding, int channels, int rate, int bits) {
  const int frameBytes = channels * bits / 8;
  std::string body;
  for (const auto& [value, bytes] : {std::pair{coding, 2},
                                     {channels, 2},
                                     {rate, 4},
                                     {rate * frameBytes, 4},
                                     {frameBytes, 2},
                                     {bits, 2}}) {
    for (int i = 0; i < bytes; ++i) body += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return body;
}

TEST(WavFile, DecodesEveryPlainCodingToMono16BitSamples) {
  using namespace std::string_literals;
  // WAVE_FORMAT_EXTENSIBLE: its real coding (PCM) in the subformat's first bytes.
  const std::string extensible =
      FormatChunk(0xFFFE, 1, kRate, 16) + "\x16\0\x10\0\x04\0\0\0\x01\0"s + std::string(14, 'x');
  struct Case {
    const char* name;
    std::string format, data;
    std::vector<std::int16_t> samples;
  };
  const Case cases[] = {
      {"16-bit mono", FormatChunk(1, 1, kRate, 16), "\x01\x80\xff\x7f\0\0"s, {-32767, 32767, 0}},
      {"8-bit, unsigned", FormatChunk(1, 1, kRate, 8), "\x00\x80\xc0"s, {-32768, 0, 16384}},
      {"24-bit", FormatChunk(1, 1, kRate, 24), "\0\0\xc0\0\0\x40"s, {-16384, 16384}},
      {"32-bit", FormatChunk(1, 1, kRate, 32), "\0\0\0\xc0"s, {-16384}},
      {"32-bit float, clipped",
       FormatChunk(3, 1, kRate, 32),
       "\0\0\0\x3f\0\0\0\xc0"s,
       {16384, -32768}},
      {"32-bit float, not a number as silence",
       FormatChunk(3, 1, kRate, 32),
       "\0\0\0\x3f\0\0\xc0\x7f"s,
       {16384, 0}},
      {"stereo, mixed", FormatChunk(1, 2, kRate, 16), "\0\x40\0\0\0\x40\0\x40"s, {8192, 16384}},
      {"half the rate, twice the samples",
       FormatChunk(1, 1, kRate / 2, 16),
       "\0\0\0\x40"s,
       {0, 8192, 16384, 16384}},
      {"extensible", extensible, "\0\x40"s, {16384}},
      {"mu-law", FormatChunk(7, 1, kRate, 8), "\xff\x80\x00\xef"s, {0, 32124, -32124, 132}},
      {"A-law", FormatChunk(6, 1, kRate, 8), "\xd5\xaa\x2a"s, {8, 32256, -32256}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sound::DecodeWav(WavBytes(c.format, c.data), kRate), c.samples) << c.name;
  }
}

TEST(WavFile, RefusesWhatItCannotPlay) {
  using namespace std::string_literals;
  const std::string sound = "\0\x40\0\x40"s;
  const std::string mono16 = FormatChunk(1, 1, kRate, 16);
  const std::string wav = WavBytes(mono16, sound);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not RIFF", "RIFX" + wav.substr(4)},
      {"no fmt chunk", "RIFF\x0c\0\0\0WAVEdata\x02\0\0\0\0\x40"s},
      {"no data chunk", wav.substr(0, wav.find("data"))},
      {"a short fmt chunk", WavBytes(mono16.substr(0, 12), sound)},
      {"ADPCM", WavBytes(FormatChunk(2, 1, kRate, 4), sound)},
      {"12-bit", WavBytes(FormatChunk(1, 1, kRate, 12), sound)},
      {"16-bit mu-law", WavBytes(FormatChunk(7, 1, kRate, 16), sound)},
      {"no channels", WavBytes(FormatChunk(1, 0, kRate, 16), sound)},
      {"rate 0", WavBytes(FormatChunk(1, 1, 0, 16), sound)},
      {"less than a frame", WavBytes(FormatChunk(1, 2, kRate, 16), "\0\x40"s)},
      {"ten seconds", WavBytes(mono16, std::string(std::size_t{kRate} * 10 * 2, '\0'))},
  };
  for (const Case& c : cases) EXPECT_EQ(sound::DecodeWav(c.bytes, kRate), std::nullopt) << c.name;
  // A data chunk cut short by the end of the file keeps what it holds.
  EXPECT_EQ(sound::DecodeWav(wav.substr(0, wav.size() - 2), kRate),
            std::vector<std::int16_t>{16384});
}

// Without the module or its SDL the game is silent; a library that is there
// but lacks the factory must not be used either. The failure names what is
// missing, for the one line the game prints. (tests/sdl_cues runs the same
// with an SDL that is missing or too old.)
TEST(SdlCuesLoading, FailsWhenTheModuleOrItsFactoryIsMissing) {
  std::string failure;
  EXPECT_FALSE(sound::OpenSdlCues("/no/such/folder/libtessavond_sdl_cues.so", failure));
  EXPECT_NE(failure.find("/no/such/folder/libtessavond_sdl_cues.so"), std::string::npos) << failure;
  EXPECT_FALSE(sound::OpenSdlCues("libm.so.6", failure));
  EXPECT_EQ(failure, "libm.so.6 cannot be used: it has no TessavondCreateSdlCuePlayer");
  EXPECT_TRUE(sound::OpenSdlCues(forms::ExecutableDirectory() / sound::kSdlCuesModuleName, failure))
      << failure;
}

}  // namespace
