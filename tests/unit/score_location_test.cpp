#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <optional>
#include <ostream>
#include <string>

#include "platform/score_location.h"
#include "rules/score_location.h"
#include "tests/unit/test_support.h"

namespace {

namespace fs = std::filesystem;

// The program lies in /p.
struct ChoiceCase {
  const char* name;
  bool besideProgramWritable;
  bool systemInstall;
  const char* dataHome;
  const char* home;
  const char* expected;
};

// The case's name, not gtest's dump of its bytes, names it in the list of tests.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

class ScoreFileChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ScoreFileChoice, Is) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(rules::ChooseScoreFile({.programDirectory = "/p",
                                    .besideProgramWritable = c.besideProgramWritable,
                                    .systemInstall = c.systemInstall,
                                    .dataHome = c.dataHome,
                                    .home = c.home}),
            fs::path(c.expected));
}

// Root may write a system's program folder; the scores still go to root's
// own folder.
INSTANTIATE_TEST_SUITE_P(
    ScoreLocation, ScoreFileChoice,
    testing::Values(
        ChoiceCase{"BesideAWritableProgram", true, false, "", "/h", "/p/SCORE.TXT"},
        ChoiceCase{"NeverBesideASystemsProgram", true, true, "", "/root",
                   "/root/.local/share/tessavond/SCORE.TXT"},
        ChoiceCase{"DataHome", false, false, "/x/data", "/h", "/x/data/tessavond/SCORE.TXT"},
        ChoiceCase{"DataHomeUnset", false, false, "", "/h", "/h/.local/share/tessavond/SCORE.TXT"},
        ChoiceCase{"DataHomeRelative", false, false, "data", "/h",
                   "/h/.local/share/tessavond/SCORE.TXT"},
        ChoiceCase{"NoAbsoluteFolder", false, false, "d", "h", ""},
        ChoiceCase{"NoFolderAtAll", false, true, "", "", ""}));

// What the system tells: a program folder that is not there cannot be
// written, by root either.
TEST(ScoreLocation, TakesXdgDataHomeFromTheEnvironment) {
  const ScopedEnvironment dataHome("XDG_DATA_HOME", "/x/data"), home("HOME", "/h");
  EXPECT_EQ(platform::ScoreFileLocation("/no/such/program/folder"),
            fs::path("/x/data/tessavond/SCORE.TXT"));
}

// Without a usable HOME the account's own home stands in, never the folder
// the game was started from.
TEST(ScoreLocation, FallsBackOnTheAccountsHome) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const fs::path expected = fs::path(account->pw_dir) / ".local/share/tessavond/SCORE.TXT";
  for (const std::optional<std::string>& home :
       {std::optional<std::string>(), std::optional<std::string>("h")}) {
    const ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt), homeVariable("HOME", home);
    EXPECT_EQ(platform::ScoreFileLocation("/no/such/program/folder"), expected);
  }
}

TEST(ScoreLocation, IsBesideTheProgramWhereItsFolderCanBeWritten) {
  QTemporaryDir program;
  const ScopedEnvironment dataHome("XDG_DATA_HOME", "/x/data");
  EXPECT_EQ(platform::ScoreFileLocation(program.path().toStdString()),
            fs::path(program.path().toStdString()) / "SCORE.TXT");
}

}  // namespace
