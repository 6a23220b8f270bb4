#pragma once

#include <filesystem>

// Copies the data files the game ships (cursors, help text, icon) into a
// program folder, over any of the same name.
void CopyShippedData(const std::filesystem::path& directory);
