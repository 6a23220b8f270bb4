#pragma once

#include <cstddef>
#include <string_view>

namespace rules {

// The length (1 to 4) of the valid UTF-8 sequence that `text` starts with,
// or 0 when it starts with none: a stray or missing continuation byte, an
// overlong form, a surrogate or a code point above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text);

bool IsValidUtf8(std::string_view text);

}  // namespace rules
