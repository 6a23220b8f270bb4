#include "rules/help_text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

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

struct Cp932Character {
  std::array<char, 4> utf8{};
  std::uint8_t size = 0;  // 0: these bytes are no character
};

class Cp932Converter {
 public:
  Cp932Converter() : converter_(iconv_open("UTF-8", "CP932")) {}
  ~Cp932Converter() {
    if (available()) iconv_close(converter_);
  }
  Cp932Converter(const Cp932Converter&) = delete;
  Cp932Converter& operator=(const Cp932Converter&) = delete;

  bool available() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

  // What `bytes` are: one character, the start of one that needs more bytes, or neither.
  enum class Reading { OneCharacter, StartOfOne, Nothing };
  Reading read(std::string_view bytes, Cp932Character& character) {
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* out = character.utf8.data();
    std::size_t outLeft = character.utf8.size();
    if (iconv(converter_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
      return errno == EINVAL ? Reading::StartOfOne : Reading::Nothing;
    }
    if (inLeft != 0 || out == character.utf8.data()) return Reading::Nothing;
    character.size = static_cast<std::uint8_t>(out - character.utf8.data());
    return Reading::OneCharacter;
  }

 private:
  iconv_t converter_;
};

// What iconv makes of every byte and of every pair that starts with a lead byte, asked once:
// iconv costs several times more per character than a look-up, and CP932 (no shift states, at
// most two bytes a character) reads each character without regard to those around it.
struct Cp932Table {
  std::array<Cp932Character, 256> single{};
  std::array<int, 256> pairsFrom{};  // where a lead byte's 256 pairs begin in `pairs`; -1: no lead
  std::vector<Cp932Character> pairs;

  static std::optional<Cp932Table> asked() {
    Cp932Converter converter;
    if (!converter.available()) return std::nullopt;
    Cp932Table table;
    for (int first = 0; first < 256; ++first) {
      const char one[] = {static_cast<char>(first)};
      table.pairsFrom[first] = -1;
      if (converter.read({one, 1}, table.single[first]) != Cp932Converter::Reading::StartOfOne) {
        continue;
      }
      table.pairsFrom[first] = static_cast<int>(table.pairs.size());
      for (int second = 0; second < 256; ++second) {
        const char two[] = {static_cast<char>(first), static_cast<char>(second)};
        converter.read({two, 2}, table.pairs.emplace_back());
      }
    }
    return table;
  }
};

// Nothing without a CP932 converter in the C library.
const Cp932Table* TheCp932Table() {
  static const std::optional<Cp932Table> table = Cp932Table::asked();
  return table ? &*table : nullptr;
}

// A byte that starts no character of CP932 (a stray or unmapped lead, a lone
// lead at the end) becomes U+FFFD, and decoding goes on after it.
std::string DecodeCp932(std::string_view bytes, const Cp932Table& table) {
  static constexpr Cp932Character kReplacement{{'\xEF', '\xBF', '\xBD'}, 3};  // U+FFFD
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  // Appending each character to the text on its own would cost more than looking it up.
  std::array<char, 16384> buffer;
  char* out = buffer.data();
  for (std::size_t at = 0; at < bytes.size();) {
    if (buffer.data() + buffer.size() - out < 4) {
      text.append(buffer.data(), out);
      out = buffer.data();
    }
    const auto first = static_cast<std::uint8_t>(bytes[at]);
    const Cp932Character* character = &table.single[first];
    std::size_t taken = 1;
    if (table.pairsFrom[first] >= 0 && at + 1 < bytes.size()) {
      character = &table.pairs[static_cast<std::size_t>(table.pairsFrom[first]) +
                               static_cast<std::uint8_t>(bytes[at + 1])];
      taken = 2;
    }
    if (character->size == 0) {
      character = &kReplacement;
      taken = 1;
    }
    std::memcpy(out, character->utf8.data(), character->utf8.size());
    out += character->size;
    at += taken;
  }
  text.append(buffer.data(), out);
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
  const Cp932Table* table = TheCp932Table();
  return table ? DecodeCp932(bytes, *table) : AsciiOnly(bytes);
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
