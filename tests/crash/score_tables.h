#pragma once

// The best-score tables the saver writes one after the other: each differs
// from the one before in every value, negative ones and files of many
// lengths among them, so that a file that is neither shows.

#include <cstdint>
#include <string>

#include "rules/score_file.h"

rules::HiScoreTable TableNumber(std::uint32_t number);

// The file that holds `table`, written from the file's rule, not by the game.
std::string FileHolding(const rules::HiScoreTable& table);
