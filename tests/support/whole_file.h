#pragma once

#include <filesystem>
#include <string>

// A whole file's bytes, written or read as they are; a file that cannot be
// read reads as nothing.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);
