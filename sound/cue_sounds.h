#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "sound/read_cue_file.h"

namespace sound {

// The samples of every cue, as both players hand them over: 16-bit mono at
// kSampleRate. A file "<cue>.wav" in the program directory replaces the
// built-in sound of that cue; it is read on the cue's first use and kept.
class CueSounds {
 public:
  static constexpr int kSampleRate = 44100;

  CueSounds(std::filesystem::path programDirectory, ReadCueFileFunction readCueFile);

  // The cue's wav file's samples, or its built-in sound.
  const std::vector<std::int16_t>& of(const std::string& cue);
  // Makes the sound of every cue with a built-in one ahead of its first use.
  void makeBuiltIn();

 private:
  std::filesystem::path programDirectory_;
  ReadCueFileFunction readCueFile_;
  std::unordered_map<std::string, std::vector<std::int16_t>> sounds_;
};

}  // namespace sound
