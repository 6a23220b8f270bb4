// tessavond-soak --games N [--seed S] [--memory-after G --memory-slack-kib K]
//
// Plays N random but legal games against the real main window on the
// offscreen platform, with the real sound player, and checks after every
// game that the score file holds exactly the best scores seen. With
// --memory-after, the memory held at the end may exceed that after game G
// by at most K KiB (see HeldKiB for what is counted).

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "forms/program.h"
#include "forms/timer.h"
#include "game/form1.h"
#include "sound/read_cue_file.h"
#include "sound/sdl_cue_player.h"
#include "tests/soak/memory_use.h"
#include "tests/soak/soak_run.h"
#include "tests/support/resident_memory.h"
#include "tools/scenario/shipped_data.h"

namespace {

// The defaults stand for each option that the command line leaves out.
struct Options {
  int games = 500;
  unsigned long seed = 1;
  int memoryAfter = 0;  // 0: no memory check
  long memorySlackKiB = 1024;
};

// Reads the arguments as pairs of a name and a number. An unknown name or a negative number ends
// the parse, and main answers with the usage text.
bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    try {
      const long value = std::stol(argv[i + 1]);
      if (value < 0) return false;
      if (name == "--games")
        options.games = int(value);
      else if (name == "--seed")
        options.seed = static_cast<unsigned long>(value);
      else if (name == "--memory-after")
        options.memoryAfter = int(value);
      else if (name == "--memory-slack-kib")
        options.memorySlackKiB = value;
      else
        return false;
    } catch (const std::exception&) {
      // std::stol throws on text that does not begin with a number and on a value too large for
      // long.
      return false;
    }
  }
  // The program name plus whole pairs makes argc odd: "--games" alone gives 2 and is refused here,
  // as the loop never looks at it. A G above N is refused too, because the loop over the games
  // would never reach it to take the baseline.
  return argc % 2 == 1 && options.memoryAfter <= options.games;
}

void PrintFigures(const SoakFigures& f, const Options& options, double seconds) {
  std::printf(
      "soak: %d games (seed %lu) in %.1f s: %d scored, %d records, %d out of time; "
      "resets %d yes, %d no; help opened %d times, About %d times; %lld script lines\n",
      f.games, options.seed, seconds, f.scored, f.records, f.timedOut, f.resetsYes, f.resetsNo,
      f.helpOpenings, f.aboutOpenings, f.lines);
}

// Prints the lines of the failing game so that it can be played again, and returns the exit code
// for main.
int Fail(const SoakRun& soak, const std::string& error) {
  std::printf("soak: FAILED in game %d: %s\nsoak: that game as a scenario script:\n",
              soak.figures().games + 1, error.c_str());
  for (const std::string& line : soak.gameScript()) std::printf("  %s\n", line.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::cerr
        << "usage: tessavond-soak --games N [--seed S] [--memory-after G --memory-slack-kib K]\n";
    return 2;
  }
  // Qt reads this while QApplication is built, so it must be set first. A value already in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);

  // Declared before the form, so that the folder outlives it. It has to be filled and set as the
  // program directory before Form_Load.
  QTemporaryDir directory;
  const std::filesystem::path programDirectory = directory.path().toStdString();
  CopyShippedData(programDirectory);
  forms::SetProgramDirectory(programDirectory);
  forms::Timer::useManualClock(true);
  game::Form1 form(std::make_unique<sound::SdlCuePlayer>(programDirectory, sound::ReadCueFile));
  form.Form_Load();
  form.Me.Show();
  Script::settle();

  // Built after Form_Load, because it copies the form's HiScore as its starting point.
  SoakRun soak(form, static_cast<std::uint32_t>(options.seed));
  const auto began = std::chrono::steady_clock::now();
  long baselineKiB = 0;
  for (int game = 1; game <= options.games; ++game) {
    if (const std::string error = soak.playGame(); !error.empty()) return Fail(soak, error);
    // Games count from 1, so a memoryAfter of 0 never matches. What the first G games allocate and
    // keep is part of the baseline, not of the growth.
    if (game == options.memoryAfter) baselineKiB = HeldKiB();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
  PrintFigures(soak.figures(), options, took.count());

  const long heldKiB = HeldKiB();
  std::printf("soak: resident memory %ld KiB at the end\n", ResidentKiB());
  if (options.memoryAfter == 0) return 0;
  // With a baseline of 45000 KiB and the default slack of 1024, an end figure of 46024 still
  // passes and 46025 makes the exit code 1.
  const long grown = heldKiB - baselineKiB;
  std::printf(
      "soak: %s %ld KiB after game %d, %ld KiB after game %d: %+ld KiB (at most %+ld allowed)\n",
      HeldKind(), baselineKiB, options.memoryAfter, heldKiB, options.games, grown,
      options.memorySlackKiB);
  return grown <= options.memorySlackKiB ? 0 : 1;
}
