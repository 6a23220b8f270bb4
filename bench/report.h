#pragma once

#include <functional>
#include <string>

// One line of the benchmark table: a figure beside its target. Every
// benchmark program prints its rows on standard output, tab-separated, and
// nothing else there; scripts/bench lines them up into one table.
struct Row {
  std::string figure;
  std::string measured;
  std::string target;
  // Whether the figure meets its target; a row that only informs has none.
  enum class Verdict { Met, Missed, Info } verdict = Verdict::Info;
};

void PrintRow(const Row& row);
Row::Verdict VerdictOf(bool met);

// "12.3 ms", "0.045 ms": enough digits to compare with a target.
std::string Milliseconds(double milliseconds);
std::string Fixed(double value, int decimals);

// A benchmark program's main: runs `run` on the arguments after the
// program's name when there are as many as `usage` names, and tells the
// usage (status 2) or the failure that ended the run (status 1) otherwise.
int BenchMain(int argc, char** argv, const std::string& usage,
              const std::function<void(char** arguments)>& run);
