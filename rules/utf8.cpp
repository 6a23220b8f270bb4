#include "rules/utf8.h"

#include <cstdint>

namespace rules {

namespace {

// What a UTF-8 lead byte asks of its sequence: its length, and the range of the second byte that
// keeps out overlong forms, surrogates and code points above U+10FFFF. Length 0: no lead byte.
struct Utf8Lead {
  std::size_t length = 0;
  std::uint8_t secondLowest = 0x80, secondHighest = 0xBF;
};

Utf8Lead Utf8LeadOf(std::uint8_t byte) {
  if (byte < 0x80) return {.length = 1};
  if (byte >= 0xC2 && byte <= 0xDF) return {.length = 2};
  if (byte == 0xE0) return {.length = 3, .secondLowest = 0xA0};
  if (byte == 0xED) return {.length = 3, .secondHighest = 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {.length = 3};
  if (byte == 0xF0) return {.length = 4, .secondLowest = 0x90};
  if (byte >= 0xF1 && byte <= 0xF3) return {.length = 4};
  if (byte == 0xF4) return {.length = 4, .secondHighest = 0x8F};
  return {};
}

bool IsContinuation(std::uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  if (text.empty()) return 0;
  const Utf8Lead lead = Utf8LeadOf(static_cast<std::uint8_t>(text[0]));
  if (lead.length <= 1) return lead.length;
  if (text.size() < lead.length) return 0;
  const auto second = static_cast<std::uint8_t>(text[1]);
  if (second < lead.secondLowest || second > lead.secondHighest) return 0;
  for (std::size_t next = 2; next < lead.length; ++next) {
    if (!IsContinuation(static_cast<std::uint8_t>(text[next]))) return 0;
  }
  return lead.length;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace rules
