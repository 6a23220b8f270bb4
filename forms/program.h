#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace forms {

// The application title: the main window's caption and the title of every
// message box.
void SetAppTitle(std::string title);
const std::string& AppTitle();

// The directory that holds the running program file itself, whatever the
// program directory is set to: where the program's own code lies beside it.
std::filesystem::path ExecutableDirectory();
// The directory that holds the program, where its data files lie. Tests
// point it at a directory of their own. It is held open from the start:
// renamed or deleted meanwhile, it is still the folder first named.
std::filesystem::path ProgramDirectory();
void SetProgramDirectory(const std::filesystem::path& directory);
// A file of the program directory, by its UTF-8 name.
std::filesystem::path ProgramFile(std::string_view name);
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8FromPath(const std::filesystem::path& path);

// The icon of every window of the program.
void SetApplicationIcon(const std::filesystem::path& file);

// Ends the program at once: no window gets a closing event, nothing more runs.
void EndProgram();

}  // namespace forms
