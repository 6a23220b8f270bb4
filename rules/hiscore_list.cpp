#include "rules/hiscore_list.h"

#include <cstddef>
#include <string_view>

#include "rules/number_text.h"

namespace scores {

namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";
constexpr std::size_t kNameWidth = 4;

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The last `count` characters of UTF-8 text, or all of it when it is shorter.
std::string_view LastCharacters(std::string_view text, std::size_t count) {
  std::size_t start = text.size();
  while (count > 0 && start > 0) {
    --start;
    if (StartsCharacter(text[start])) --count;
  }
  return text.substr(start);
}

// Two-character names come out right-aligned behind ideographic spaces.
std::string AlignedName(const std::string& caption) {
  const std::string padded =
      std::string(kIdeographicSpace) + std::string(kIdeographicSpace) + caption;
  return std::string(LastCharacters(padded, kNameWidth));
}

}  // namespace

std::string HiScoreListText(const std::array<std::string, 3>& captions,
                            const HiScoreTable& values) {
  std::string text = "-- Hi score --\r\r\r";
  for (std::size_t i = 0; i < captions.size(); ++i) {
    text += AlignedName(captions[i]);
    text += " >Hi Score...";
    text += game::SignedNumberText(values[i]);
    text += "\r\r";
  }
  return text;
}

}  // namespace scores
