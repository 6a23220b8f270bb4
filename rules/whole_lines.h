#pragma once

#include <string_view>

namespace rules {

// The bytes up to and with the last line ending: what a read error, or the end of what is read,
// leaves of whole lines. Each format says which characters end its lines (`lineEnds`); no ending
// at all leaves nothing.
std::string_view WholeLines(std::string_view bytes, std::string_view lineEnds);

}  // namespace rules
