#pragma once

#include <filesystem>
#include <string>

namespace sound {

// The symbol `name` of the module in `file`; nullptr when the module, a
// library it needs or the symbol is missing, and then `failure` says which.
// A module that was found stays open for the rest of the program.
void* OpenModuleSymbol(const std::filesystem::path& file, const char* name, std::string& failure);

}  // namespace sound
