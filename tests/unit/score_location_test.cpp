#include "rules/score_location.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <optional>
#include <ostream>
#include <string>

#include "tests/unit/test_support.h"

namespace {

namespace fs = std::filesystem;

struct LocationCase {
  const char* name;
  std::optional<std::string> dataHome;
  std::optional<std::string> home;
  const char* expected;
};

// The case's name, not gtest's dump of its bytes, names it in the list of tests.
void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }

// A program folder that is not there cannot be written, by root either.
class PlayerDataFolder : public testing::TestWithParam<LocationCase> {};

TEST_P(PlayerDataFolder, WhenTheFolderIsNotWritable) {
  const LocationCase& c = GetParam();
  const ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome), home("HOME", c.home);
  EXPECT_EQ(rules::ScoreFileLocation("/no/such/program/folder"), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    ScoreLocation, PlayerDataFolder,
    testing::Values(
        LocationCase{"DataHomeSet", "/x/data", "/h", "/x/data/tessavond/SCORE.TXT"},
        LocationCase{"DataHomeUnset", std::nullopt, "/h", "/h/.local/share/tessavond/SCORE.TXT"},
        LocationCase{"DataHomeEmpty", "", "/h", "/h/.local/share/tessavond/SCORE.TXT"},
        LocationCase{"DataHomeRelative", "data", "/h", "/h/.local/share/tessavond/SCORE.TXT"}));

// Without a usable HOME the account's own home stands in, never the folder
// the game was started from.
TEST(ScoreLocation, FallsBackOnTheAccountsHome) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const fs::path expected = fs::path(account->pw_dir) / ".local/share/tessavond/SCORE.TXT";
  for (const std::optional<std::string>& home :
       {std::optional<std::string>(), std::optional<std::string>("h")}) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt), homeVariable("HOME", home);
    EXPECT_EQ(rules::ScoreFileLocation("/no/such/program/folder"), expected);
  }
}

TEST(ScoreLocation, IsBesideTheProgramWhereItsFolderCanBeWritten) {
  QTemporaryDir program;
  const ScopedEnvironment dataHome("XDG_DATA_HOME", "/x/data");
  EXPECT_EQ(rules::ScoreFileLocation(program.path().toStdString()),
            fs::path(program.path().toStdString()) / "SCORE.TXT");
}

}  // namespace
