/*
 * Turns a number into a score table, and a table into its file's exact text.
 */
#include "tests/crash/score_tables.h"

rules::HiScoreTable TableNumber(std::uint32_t number) {
  const auto spread = [number](std::uint32_t factor) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(number * factor));
  };
  // Products wrap to 16 bits: number 1 gives -25033, 1, 7919; number 2 gives 15470, 2, 0.
  return {spread(40503), spread(1), static_cast<std::int16_t>(number % 2 == 0 ? 0 : spread(7919))};
}

std::string FileHolding(const rules::HiScoreTable& table) {
  std::string text;
  for (const std::int16_t value : table) {
    text += value < 0 ? '-' : ' ';
    text += std::to_string(value < 0 ? -int{value} : int{value});
    text += " \r\n";
  }
  return text;
}
