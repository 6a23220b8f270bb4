#pragma once

#include <optional>

// Answers --help and --version and refuses what neither the game nor Qt
// knows, before anything else starts: the status to end with, or nothing
// when the game is to start. Qt's own options are left for Qt to read.
std::optional<int> AnswerCommandLine(int argc, char** argv);
