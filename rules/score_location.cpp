/*
 * Picks the path of the score file, beside the program or in the player's data folder. It only
 * queries the file system, environment and account, and creates nothing, so the returned folder
 * may not exist yet. An empty path means "no absolute folder known" and is passed up from helper
 * to caller.
 */
#include "rules/score_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rules {

namespace {

bool Writable(const std::filesystem::path& path) { return access(path.c_str(), W_OK) == 0; }

bool IsThere(const std::filesystem::path& path) {
  // The error_code overload does not throw; a failed query counts as not there.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::filesystem::path AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return {};
  std::filesystem::path path(value);
  // A relative or empty value is treated like an unset one.
  return path.is_absolute() ? path : std::filesystem::path();
}

// HOME as the shell gives it, or the account's own where it is unset;
// nothing where neither is an absolute path.
std::filesystem::path HomeFolder() {
  std::filesystem::path home = AbsoluteVariable("HOME");
  if (home.empty()) {
    if (const passwd* account = getpwuid(getuid()); account != nullptr) home = account->pw_dir;
  }
  return home.is_absolute() ? home : std::filesystem::path();
}

std::filesystem::path PlayerDataFolder() {
  std::filesystem::path dataHome = AbsoluteVariable("XDG_DATA_HOME");
  if (dataHome.empty()) {
    const std::filesystem::path home = HomeFolder();
    if (home.empty()) return {};
    dataHome = home / ".local" / "share";
  }
  return dataHome / "tessavond";
}

}  // namespace

std::filesystem::path ScoreFileLocation(const std::filesystem::path& programDirectory) {
  std::filesystem::path beside = programDirectory / "SCORE.TXT";
  // A read-only file is passed over even when its folder is writable.
  if (IsThere(beside) ? Writable(beside) : Writable(programDirectory)) return beside;
  const std::filesystem::path folder = PlayerDataFolder();
  return folder.empty() ? folder : folder / "SCORE.TXT";
}

}  // namespace rules
