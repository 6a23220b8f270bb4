/*
 * Moves whole files between disk and strings through short-lived binary streams.
 */
#include "tests/support/whole_file.h"

#include <fstream>
#include <iterator>

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  // Replaces any old content; the temporary stream flushes and closes at this statement's end.
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
