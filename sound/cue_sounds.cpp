/*
 * Finds a cue's samples once and keeps them by name: a wav file in the program directory comes
 * first, synthesis when that yields nothing.
 */
#include "sound/cue_sounds.h"

#include <optional>
#include <string_view>
#include <utility>

#include "sound/cue_synth.h"
#include "sound/wav_file.h"

namespace sound {
namespace {

// A cue name becomes a file name; anything that could leave the program
// directory or name a drive never reaches the file system.
bool IsPlainFileName(std::string_view name) {
  // The length 4 keeps the NUL in the set; without it the view would end at the colon.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::filesystem::path WavFileOf(const std::filesystem::path& directory, const std::string& cue) {
  const std::string name = cue + ".wav";
  // Going through u8string has the name's bytes read as UTF-8, whatever the platform's narrow
  // encoding.
  return directory / std::u8string(name.begin(), name.end());
}

}  // namespace

CueSounds::CueSounds(std::filesystem::path programDirectory, ReadCueFileFunction readCueFile)
    : programDirectory_(std::move(programDirectory)), readCueFile_(readCueFile) {}

const std::vector<std::int16_t>& CueSounds::of(const std::string& cue) {
  if (auto known = sounds_.find(cue); known != sounds_.end()) return known->second;
  std::optional<std::vector<std::int16_t>> replacement;
  if (IsPlainFileName(cue)) {
    replacement = LoadWav(WavFileOf(programDirectory_, cue), kSampleRate, readCueFile_);
  }
  auto samples = replacement ? std::move(*replacement) : SynthesizeCue(cue, kSampleRate);
  // A rehash moves no elements, so references returned earlier outlive later insertions.
  return sounds_.emplace(cue, std::move(samples)).first->second;
}

void CueSounds::makeBuiltIn() {
  // Going through of() reads wav replacements now too.
  for (const std::string_view cue : kBuiltInCues) of(std::string(cue));
}

}  // namespace sound
