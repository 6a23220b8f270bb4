/*
 * Cuts after the last of any `lineEnds` character: "ab\rcd" with "\r" leaves "ab\r".
 */
#include "rules/whole_lines.h"

namespace rules {

std::string_view WholeLines(std::string_view bytes, std::string_view lineEnds) {
  const std::size_t lastEnd = bytes.find_last_of(lineEnds);
  return lastEnd == std::string_view::npos ? std::string_view{} : bytes.substr(0, lastEnd + 1);
}

}  // namespace rules
