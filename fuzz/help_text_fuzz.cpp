// Any bytes split into lines that, with their endings put back, give the
// bytes again, and decode into a box text that is valid UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/help_text.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

std::size_t offsetIn(std::string_view whole, const char* at) {
  return std::size_t(at - whole.data());
}

// Takes each ending to be the gap between the end of one line and the start of the next, so the
// lines must be views into bytes itself, not copies. For "a\r\nb" the lines start at 0 and 3, and
// bytes 1 and 2 are the ending.
void checkLinesGiveTheBytesBack(std::string_view bytes) {
  const auto lines = rules::SplitHelpLines(bytes);
  std::string rejoined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t end = offsetIn(bytes, lines[i].data()) + lines[i].size();
    const std::size_t next =
        i + 1 < lines.size() ? offsetIn(bytes, lines[i + 1].data()) : bytes.size();
    // Comes before substr: a line running into the next would make next - end wrap around, and an
    // end past the input would make substr throw.
    require(end <= next && next <= bytes.size());
    const std::string_view ending = bytes.substr(end, next - end);
    // An empty ending passes only where the input ends. A lone line feed is no ending and has to
    // stay inside its line.
    require(ending == "\r" || ending == "\r\n" || (ending.empty() && next == bytes.size()));
    require(lines[i].find('\r') == std::string_view::npos);
    rejoined += lines[i];
    rejoined += ending;
  }
  require(rejoined == bytes);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t point = 0;
    if (byte < 0x80) {
      length = 1, point = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      length = 2, point = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3, point = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4, point = byte & 0x07;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text is refused before its absent bytes are read.
    if (text.size() - at < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0 in
    // two bytes, below 0x80, and is refused.
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
      return false;
    at += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkLinesGiveTheBytesBack(bytes);
  require(isValidUtf8(rules::HelpBoxText(bytes)));
  return 0;
}
