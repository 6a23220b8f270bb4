#pragma once

#include <filesystem>

// The data files the game ships (cursors, help text, icon): the source
// tree's data/, or the copy that TESSAVOND_TEST_DATA names, which a test run
// again as another user is given when the tree is closed to that user.
std::filesystem::path ShippedDataFolder();

// Copies them into a program folder, over any of the same name.
void CopyShippedData(const std::filesystem::path& directory);
