/*
 * Formats figures, writes them as tab-separated rows on standard output, and turns a benchmark's
 * run into an exit status. Usage and failures go to standard error, which keeps them out of the
 * table.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <sstream>

void PrintRow(const Row& row) {
  const char* verdict = row.verdict == Row::Verdict::Met      ? "met"
                        : row.verdict == Row::Verdict::Missed ? "MISSED"
                                                              : "-";
  const std::string target = row.target.empty() ? "-" : row.target;
  std::printf("%s\t%s\t%s\t%s\n", row.figure.c_str(), row.measured.c_str(), target.c_str(),
              verdict);
  // Standard output into a pipe is fully buffered, so without this a row would not show until the
  // buffer fills or the program ends.
  std::fflush(stdout);
}

Row::Verdict VerdictOf(bool met) { return met ? Row::Verdict::Met : Row::Verdict::Missed; }

std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

std::string Milliseconds(double milliseconds) {
  // Smaller values get more decimals: 0.045 gives "0.0450 ms", 12.3 gives "12.30 ms" and 250 gives
  // "250.0 ms".
  const int decimals = milliseconds < 1 ? 4 : milliseconds < 100 ? 2 : 1;
  return Fixed(milliseconds, decimals) + " ms";
}

int BenchMain(int argc, char** argv, const std::string& usage,
              const std::function<void(char** arguments)>& run) {
  // One '<' opens each argument name: "<game> <floor> <runs>" wants 3, so argc must be 4 with the
  // program's name.
  const auto wanted = std::count(usage.begin(), usage.end(), '<');
  if (argc != wanted + 1) {
    std::fprintf(stderr, "usage: %s %s\n", argv[0], usage.c_str());
    return 2;
  }
  try {
    run(argv + 1);
  } catch (const std::exception& failure) {
    const std::string name = std::filesystem::path(argv[0]).filename().string();
    std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.what());
    return 1;
  }
  return 0;
}
