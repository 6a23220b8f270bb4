#include "rules/help_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "rules/utf8.h"

namespace ui {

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

class Cp932ToUtf8 {
 public:
  Cp932ToUtf8() : converter_(iconv_open("UTF-8", "CP932")) {}
  ~Cp932ToUtf8() {
    if (available()) iconv_close(converter_);
  }
  Cp932ToUtf8(const Cp932ToUtf8&) = delete;
  Cp932ToUtf8& operator=(const Cp932ToUtf8&) = delete;

  bool available() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  // One pass over the input through a fixed buffer. A byte that starts no character of CP932 (a
  // stray or unmapped lead, a lone lead at the end) becomes U+FFFD, and decoding goes on after it.
  std::string convert(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::array<char, 16384> buffer;
    while (inLeft > 0) {
      char* out = buffer.data();
      std::size_t outLeft = buffer.size();
      const std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
      text.append(buffer.data(), out);
      if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      text += kReplacementCharacter;
      ++in;
      --inLeft;
    }
    return text;
  }

 private:
  iconv_t converter_;
};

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
  Cp932ToUtf8 converter;
  return converter.available() ? converter.convert(bytes) : AsciiOnly(bytes);
}

// Decoding keeps every CR and LF as it is and makes no new ones (no CP932 trail byte and no UTF-8
// sequence holds one), so the decoded text splits into the same lines as the file.
std::string HelpBoxText(std::string_view bytes) {
  const std::string text = DecodeHelpText(bytes);
  const std::vector<std::string_view> lines = SplitHelpLines(text);
  std::string box;
  box.reserve(text.size() + lines.size() * kLineEnd.size());
  for (const std::string_view line : lines) {
    box += line;
    box += kLineEnd;
  }
  return box;
}

}  // namespace ui
