#include "rules/hiscore_list.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "rules/number_text.h"
#include "rules/utf8.h"

namespace rules {

namespace {

constexpr std::string_view kIdeographicSpace = "\u3000";
constexpr std::size_t kNameWidth = 4;

// The last `count` characters of UTF-8 text, or all of it when it is shorter;
// a byte that starts no valid sequence counts as a character of its own.
std::string_view LastCharacters(std::string_view text, std::size_t count) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size();
       at += std::max<std::size_t>(1, rules::Utf8SequenceLength(text.substr(at)))) {
    starts.push_back(at);
  }
  return starts.size() <= count ? text : text.substr(starts[starts.size() - count]);
}

// Two-character names come out right-aligned behind ideographic spaces.
std::string AlignedName(const std::string& caption) {
  const std::string padded =
      std::string(kIdeographicSpace) + std::string(kIdeographicSpace) + caption;
  return std::string(LastCharacters(padded, kNameWidth));
}

}  // namespace

std::string HiScoreListText(const std::array<std::string, kScoreCount>& captions,
                            const HiScoreTable& values) {
  std::string text = "-- Hi score --\r\r\r";
  for (std::size_t i = 0; i < captions.size(); ++i) {
    text += AlignedName(captions[i]);
    text += " >Hi Score...";
    text += rules::SignedNumberText(values[i]);
    text += "\r\r";
  }
  return text;
}

}  // namespace rules
