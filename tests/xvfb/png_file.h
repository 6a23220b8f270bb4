#pragma once

#include <string>

#include "picture.h"

// Throws when the file cannot be written.
void SavePng(const Picture& picture, const std::string& path);
