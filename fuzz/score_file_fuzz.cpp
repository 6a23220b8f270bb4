// Any bytes read as a score file give a table that the writer turns into a
// file that reads back whole, with the same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/score_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// A line a best score, each a sign or a space, one to five digits, a space,
// CR LF.
bool IsWrittenForm(std::string_view text) {
  for (std::size_t line = 0; line < rules::kScoreCount; ++line) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos || end < 3 || end > 7) return false;
    if (text[0] != ' ' && text[0] != '-') return false;
    if (text[end - 1] != ' ') return false;
    text.remove_prefix(end + 2);
  }
  return text.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const rules::ScoreFileContent content = rules::ReadScoreFile(bytes);
  // A failed field zeroes itself and every entry after it, the last among them.
  if (!content.complete) Require(content.values.back() == 0);

  const std::string rewritten = rules::WriteScoreFile(content.values);
  Require(IsWrittenForm(rewritten));
  const rules::ScoreFileContent reread = rules::ReadScoreFile(rewritten);
  Require(reread.complete);
  Require(reread.values == content.values);
  Require(rules::WriteScoreFile(reread.values) == rewritten);
  return 0;
}
