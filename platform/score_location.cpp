/*
 * Collects write access, environment folders, the account's home and the install flag, and passes
 * them to rules::ChooseScoreFile, which picks the path.
 */
#include "platform/score_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "rules/score_location.h"

namespace platform {

namespace {

bool scoresApartFromProgram = false;

bool Writable(const std::filesystem::path& path) { return access(path.c_str(), W_OK) == 0; }

bool IsThere(const std::filesystem::path& path) {
  // With an error code exists() does not throw; a path that cannot be examined counts as absent.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::filesystem::path Variable(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty both give an empty path, which HomeFolder passes over as not absolute.
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
}

// The account is asked only where HOME will not do.
std::filesystem::path HomeFolder() {
  std::filesystem::path home = Variable("HOME");
  if (home.is_absolute()) return home;
  const passwd* account = getpwuid(getuid());
  return account == nullptr || account->pw_dir == nullptr ? std::filesystem::path()
                                                          : account->pw_dir;
}

}  // namespace

std::filesystem::path ScoreFileLocation(const std::filesystem::path& programDirectory) {
  const std::filesystem::path beside = programDirectory / "SCORE.TXT";
  // A SCORE.TXT already there must itself be writable, even in a writable folder; without one, the
  // folder must allow making it.
  return rules::ChooseScoreFile({
      .programDirectory = programDirectory,
      .besideProgramWritable = IsThere(beside) ? Writable(beside) : Writable(programDirectory),
      .systemInstall = scoresApartFromProgram,
      .dataHome = Variable("XDG_DATA_HOME"),
      .home = HomeFolder(),
  });
}

void KeepScoresApartFromProgram() { scoresApartFromProgram = true; }

}  // namespace platform
