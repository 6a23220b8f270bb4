#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rules {

// A line ends at CR or at CR LF; the ending is not part of the line. A LF not after a CR is an
// ordinary character. The last line may lack an ending. After a final ending there is no further,
// empty line. The lines are views into `bytes`.
std::vector<std::string_view> SplitHelpLines(std::string_view bytes);
// What may end a help line, for `WholeLines`: a LF alone ends none.
inline constexpr std::string_view kHelpLineEnds = "\r";

// UTF-8 when the whole input is valid UTF-8 (a leading UTF-8 byte-order mark dropped), else CP932
// (Shift-JIS, via iconv) with every undecodable byte shown as U+FFFD. Result is UTF-8.
std::string DecodeHelpText(std::string_view bytes);

// The help box's text: every line of the file, decoded, each followed by CR LF. Linear in the input
// size.
std::string HelpBoxText(std::string_view bytes);

}  // namespace rules
