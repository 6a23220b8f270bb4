#include "rules/help_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "rules/utf8.h"

namespace rules {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kLineEnd = "\r\n";

// Without a CP932 converter in the C library only ASCII can be read.
std::string AsciiOnly(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    if (static_cast<std::uint8_t>(byte) < 0x80) {
      text += byte;
    } else {
      text += kReplacementCharacter;
    }
  }
  return text;
}

// A byte that starts no character of CP932 (a stray or unmapped lead, a
// lone lead at the end) becomes U+FFFD, and decoding goes on after it.
// Nothing without a CP932 converter in the C library.
std::optional<std::string> DecodeCp932(std::string_view bytes) {
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Two bytes of a Japanese character make three of UTF-8.
  std::string text(bytes.size() + bytes.size() / 2 + kReplacementCharacter.size(), '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t written = 0;
  while (inLeft > 0) {
    char* out = text.data() + written;
    std::size_t outLeft = text.size() - written;
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    const int error = errno;
    written = static_cast<std::size_t>(out - text.data());
    if (converted != static_cast<std::size_t>(-1)) break;
    if (error == E2BIG || outLeft < kReplacementCharacter.size()) {
      text.resize(text.size() + text.size() / 2);
      continue;
    }
    text.replace(written, kReplacementCharacter.size(), kReplacementCharacter);
    written += kReplacementCharacter.size();
    ++in;
    --inLeft;
  }
  iconv_close(converter);
  text.resize(written);
  return text;
}

bool EndsEveryLineWithCrLf(std::string_view text) {
  for (std::size_t at = text.find('\r'); at != std::string_view::npos;
       at = text.find('\r', at + 1)) {
    if (text.substr(at + 1, 1) != "\n") return false;
  }
  return text.empty() || text.ends_with(kLineEnd);
}

}  // namespace

std::vector<std::string_view> SplitHelpLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\r', start);
    if (end == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

std::string DecodeHelpText(std::string_view bytes) {
  if (rules::IsValidUtf8(bytes)) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    return std::string(bytes);
  }
  std::optional<std::string> text = DecodeCp932(bytes);
  return text ? *std::move(text) : AsciiOnly(bytes);
}

// Decoding keeps every CR and LF as it is and makes no new ones (no CP932 trail byte and no UTF-8
// sequence holds one), so the decoded text splits into the same lines as the file. A text whose
// every line already ends in CR LF is the box's text as it stands.
std::string HelpBoxText(std::string_view bytes) {
  std::string text = DecodeHelpText(bytes);
  if (EndsEveryLineWithCrLf(text)) return text;
  const std::vector<std::string_view> lines = SplitHelpLines(text);
  std::string box;
  box.reserve(text.size() + lines.size() * kLineEnd.size());
  for (const std::string_view line : lines) {
    box += line;
    box += kLineEnd;
  }
  return box;
}

}  // namespace rules
