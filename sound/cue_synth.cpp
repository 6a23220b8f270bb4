#include "sound/cue_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <span>

namespace sound {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Fades at each end of a cue and of each of its parts keep the speaker from clicking.
constexpr double kCueFadeSeconds = 0.005;
constexpr double kToneAttackSeconds = 0.002;
constexpr double kToneReleaseSeconds = 0.008;
// Cues are brought to about the same loudness (root mean square), but no
// sample of any of them goes above the peak level, well below full scale.
constexpr double kLoudness = 0.18 * 32767.0;
constexpr double kPeakLevel = 0.7 * 32767.0;

// One voice of a cue: a pitch that glides from fromHz to toHz, coloured by
// its harmonics and dying away at decayPerSecond.
struct Tone {
  double start;
  double length;
  double fromHz;
  double toHz;
  double level;
  double decayPerSecond;
  std::span<const double> harmonics;
  double vibratoHz = 0.0;
  double vibratoDepth = 0.0;
};

// Noise through a resonance that sweeps from lowHz up to highHz and back: a swish.
struct Swish {
  double start;
  double length;
  double lowHz;
  double highHz;
  double level;
};

struct Recipe {
  std::vector<Tone> tones;
  std::vector<Swish> swishes = {};
};

double EdgeFade(double t, double length, double attack, double release) {
  const double in = std::min(1.0, t / attack);
  const double out = std::min(1.0, (length - t) / release);
  return std::max(0.0, std::min(in, out));
}

class Mix {
 public:
  Mix(int sampleRate, double seconds)
      : rate_(sampleRate), samples_(static_cast<std::size_t>(seconds * sampleRate) + 1, 0.0) {}

  void add(const Tone& tone) {
    const double nyquist = rate_ / 2.0;
    double phase = 0.0;
    forEachSample(tone.start, tone.length, [&](double t, double& sample) {
      const double glide = tone.fromHz * std::pow(tone.toHz / tone.fromHz, t / tone.length);
      const double hz = glide * (1.0 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * t));
      phase = std::fmod(phase + kTwoPi * hz / rate_, kTwoPi);
      double voice = 0.0;
      int harmonic = 1;
      for (const double weight : tone.harmonics) {
        if (harmonic * hz < nyquist) voice += weight * std::sin(harmonic * phase);
        ++harmonic;
      }
      const double envelope = tone.level * std::exp(-tone.decayPerSecond * t) *
                              EdgeFade(t, tone.length, kToneAttackSeconds, kToneReleaseSeconds);
      sample += envelope * voice;
    });
  }

  void add(const Swish& swish) {
    std::minstd_rand noise(20240607);  // a fixed seed: the same cue always sounds the same
    double last = 0.0, beforeLast = 0.0;
    forEachSample(swish.start, swish.length, [&](double t, double& sample) {
      const double arch = std::sin(std::numbers::pi * t / swish.length);
      const double centre =
          std::min(0.45 * rate_, swish.lowHz * std::pow(swish.highHz / swish.lowHz, arch));
      const double radius = 0.985;
      const double white = 2.0 * (static_cast<double>(noise() - noise.min()) /
                                  static_cast<double>(noise.max() - noise.min())) -
                           1.0;
      const double filtered = (1.0 - radius) * white +
                              2.0 * radius * std::cos(kTwoPi * centre / rate_) * last -
                              radius * radius * beforeLast;
      beforeLast = last;
      last = filtered;
      sample += swish.level * arch * filtered;
    });
  }

  std::vector<std::int16_t> finish() {
    const double length = static_cast<double>(samples_.size() - 1) / rate_;
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      samples_[i] *=
          EdgeFade(static_cast<double>(i) / rate_, length, kCueFadeSeconds, kCueFadeSeconds);
    }
    double peak = 0.0, energy = 0.0;
    for (const double sample : samples_) {
      peak = std::max(peak, std::abs(sample));
      energy += sample * sample;
    }
    const double rms = std::sqrt(energy / static_cast<double>(samples_.size()));
    const double gain = peak > 0.0 ? std::min(kPeakLevel / peak, kLoudness / rms) : 0.0;
    std::vector<std::int16_t> result;
    result.reserve(samples_.size());
    for (const double sample : samples_) {
      result.push_back(static_cast<std::int16_t>(std::lround(sample * gain)));
    }
    return result;
  }

 private:
  template <typename Render>
  void forEachSample(double start, double length, Render render) {
    const auto first = static_cast<std::size_t>(start * rate_);
    const auto count = static_cast<std::size_t>(length * rate_);
    for (std::size_t i = 0; i < count && first + i < samples_.size(); ++i) {
      render(static_cast<double>(i) / rate_, samples_[first + i]);
    }
  }

  int rate_;
  std::vector<double> samples_;
};

// Harmonic colours.
constexpr std::array kHollowWood{1.0, 0.0, 0.3};
constexpr std::array kSquare{1.0, 0.0, 1 / 3.0, 0.0, 1 / 5.0, 0.0, 1 / 7.0, 0.0, 1 / 9.0};
constexpr std::array kBell{1.0, 0.4, 0.15};
constexpr std::array kBrass{1.0, 0.6, 0.45, 0.3, 0.2, 0.12};
constexpr std::array kReed{1.0, 0.5, 0.33, 0.25, 0.2};
constexpr std::array kPure{1.0};
constexpr std::array kSoftBeep{1.0, 0.15};
constexpr std::array kChime{1.0, 0.0, 0.0, 0.3};

// Each tone reads: start and length in seconds, pitch from and to in hertz,
// level, decay per second, harmonics, then vibrato rate and depth if any.
// Each swish reads: start and length, lowest and highest hertz, level.
Recipe RecipeOf(std::string_view cue) {
  if (cue == "don") {  // a wooden knock: a hollow thump and a short bright rap
    return {{{0.0, 0.16, 190, 150, 1.0, 30, kHollowWood}, {0.0, 0.06, 620, 560, 0.5, 60, kPure}}};
  }
  if (cue == "bu") {  // a buzzer: two square waves a few hertz apart rasp against each other
    return {{{0.0, 0.55, 140, 132, 1.0, 0.5, kSquare}, {0.0, 0.55, 147, 138, 0.7, 0.5, kSquare}}};
  }
  if (cue == "GameStart") {  // a bright rising jingle: G, B, D, high G
    return {{{0.00, 0.25, 784.0, 784.0, 1.0, 6, kBell},
             {0.09, 0.25, 987.8, 987.8, 1.0, 6, kBell},
             {0.18, 0.25, 1174.7, 1174.7, 1.0, 6, kBell},
             {0.27, 0.45, 1568.0, 1568.0, 1.0, 4, kBell}}};
  }
  if (cue == "GameEnd") {  // a short fanfare: three quick calls and a held chord
    return {{{0.00, 0.14, 659.3, 659.3, 1.0, 1.5, kBrass},
             {0.16, 0.14, 659.3, 659.3, 1.0, 1.5, kBrass},
             {0.32, 0.14, 659.3, 659.3, 1.0, 1.5, kBrass},
             {0.48, 0.75, 1046.5, 1046.5, 1.0, 1.5, kBrass, 5.5, 0.004},
             {0.48, 0.75, 784.0, 784.0, 0.6, 1.5, kBrass},
             {0.48, 0.75, 659.3, 659.3, 0.5, 1.5, kBrass}}};
  }
  if (cue == "kuru") {  // a quick whirl: a swish with a spinning whistle inside
    return {{{0.0, 0.35, 500, 1400, 0.25, 2, kPure, 18, 0.08}}, {{0.0, 0.35, 400, 3200, 1.0}}};
  }
  if (cue == "gyu") {  // a short downward squeeze
    return {{{0.0, 0.42, 620, 190, 1.0, 1.5, kReed, 9, 0.03}}};
  }
  if (cue == "pp") {  // a two-note beep
    return {{{0.00, 0.09, 987.8, 987.8, 1.0, 0, kSoftBeep},
             {0.13, 0.09, 1318.5, 1318.5, 1.0, 0, kSoftBeep}}};
  }
  // Any other name: a soft two-tone chime.
  return {{{0.0, 0.5, 880, 880, 1.0, 7, kChime}, {0.0, 0.5, 1318.5, 1318.5, 0.35, 9, kPure}}};
}

double LengthOf(const Recipe& recipe) {
  double end = 0.0;
  for (const Tone& tone : recipe.tones) end = std::max(end, tone.start + tone.length);
  for (const Swish& swish : recipe.swishes) end = std::max(end, swish.start + swish.length);
  return end;
}

}  // namespace

std::vector<std::int16_t> SynthesizeCue(std::string_view cue, int sampleRate) {
  if (sampleRate < kLowestCueRate || sampleRate > kHighestCueRate) return {};
  const Recipe recipe = RecipeOf(cue);
  Mix mix(sampleRate, LengthOf(recipe));
  for (const Tone& tone : recipe.tones) mix.add(tone);
  for (const Swish& swish : recipe.swishes) mix.add(swish);
  return mix.finish();
}

}  // namespace sound
