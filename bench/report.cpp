#include "report.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

void PrintRow(const Row& row) {
  const char* verdict = row.verdict == Row::Verdict::Met      ? "met"
                        : row.verdict == Row::Verdict::Missed ? "MISSED"
                                                              : "-";
  const std::string target = row.target.empty() ? "-" : row.target;
  std::printf("%s\t%s\t%s\t%s\n", row.figure.c_str(), row.measured.c_str(), target.c_str(),
              verdict);
  std::fflush(stdout);
}

Row::Verdict VerdictOf(bool met) { return met ? Row::Verdict::Met : Row::Verdict::Missed; }

std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

std::string Milliseconds(double milliseconds) {
  const int decimals = milliseconds < 1 ? 4 : milliseconds < 100 ? 2 : 1;
  return Fixed(milliseconds, decimals) + " ms";
}
