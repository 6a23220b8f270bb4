#pragma once

// The text of the best-score list that the show command displays.

#include <array>
#include <string>

#include "rules/score_file.h"

namespace rules {

// The show command's whole message text (UTF-8), from the vegetables' menu captions (UTF-8;
// "last four characters" counts Unicode characters, not bytes) and the table.
std::string HiScoreListText(const std::array<std::string, kScoreCount>& captions,
                            const HiScoreTable& values);

}  // namespace rules
