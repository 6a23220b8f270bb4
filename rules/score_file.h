#pragma once

// The bytes of the score file: the best scores, one a line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rules {

// The lines of the file: one best score for each vegetable, in menu order.
// The game checks that it has as many vegetables.
inline constexpr std::size_t kScoreCount = 3;
using HiScoreTable = std::array<std::int16_t, kScoreCount>;

// What ends a line of the file, for `WholeLines`: CR, LF or both.
inline constexpr std::string_view kScoreLineEnds = "\r\n";

struct ScoreFileContent {
  HiScoreTable values{};  // values read; a failed entry and those after it are 0
  bool complete =
      false;  // false: a field failed (or the file ended early) -> the caller rewrites the file
};

// kScoreCount fields in turn, each an optional minus sign and decimal digits,
// preceded by any blanks and line ends and ended by a blank, a comma, a line
// end or the end of the bytes. A blank after a field may be followed by one
// comma of the same separator. Whatever follows the last field is not read.
// A field that is no whole number, lies outside -32768..32767 or is missing
// fails. A UTF-8 byte-order mark before the first field, as editors write
// it, is skipped.
ScoreFileContent ReadScoreFile(std::string_view bytes);

// What to keep when the file, last seen by this copy of the program holding
// `known`, now holds `stored` (another copy wrote it) and this copy holds
// `ours`: a best that one side changed takes that side's value, and a best
// that both changed the higher of the two, so that no record is lost.
HiScoreTable MergeScoreTables(const HiScoreTable& ours, const HiScoreTable& known,
                              const HiScoreTable& stored);

// The higher of each best: what a copy could not save, taken in with no
// knowledge of what the file held when it tried.
HiScoreTable HigherOfEach(const HiScoreTable& one, const HiScoreTable& other);

// Exactly kScoreCount lines: sign or space, digits, one trailing space, CR LF.
std::string WriteScoreFile(const HiScoreTable& values);

}  // namespace rules
