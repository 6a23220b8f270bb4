#pragma once

// Shared fixtures: a loaded main window in a temporary program directory,
// with sound and message boxes recorded instead of played and shown; and a
// part of a test run as an ordinary user.

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "forms/message_box.h"
#include "game/form1.h"
#include "sound/cue_player.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/whole_file.h"

class CueRecorder final : public sound::CuePlayer {
 public:
  explicit CueRecorder(std::vector<std::string>& cues) : cues_(cues) {}
  void play(const std::string& cue) override { cues_.push_back(cue); }

 private:
  std::vector<std::string>& cues_;
};

struct MessageBoxCall {
  std::string prompt;
  forms::MsgBoxStyle style;
};

class LoadedMainWindow {
 public:
  // Copies the shipped data files into a fresh program directory, lets
  // `prepare` add to it, then loads and shows the window.
  explicit LoadedMainWindow(
      const std::function<void(const std::filesystem::path&)>& prepare = nullptr);
  ~LoadedMainWindow();

  std::filesystem::path directory() const;
  // What every message box will answer from now on.
  void answerBoxes(forms::MsgBoxResult answer) { answer_ = answer; }
  // The client area as the window shows it now.
  QImage picture() const;
  // The board's inside, in board pixels.
  QImage boardPicture() const;

  std::vector<std::string> cues;
  std::vector<MessageBoxCall> boxes;
  std::unique_ptr<game::Form1> form;

 private:
  QTemporaryDir directory_;
  forms::MsgBoxResult answer_ = forms::MsgBoxResult::No;
};

class QMessageBox;

// Hands the next real message box to `answer` once it is open.
class NextBox {
 public:
  explicit NextBox(std::function<void(QMessageBox&)> answer);

 private:
  QTimer poll_;
};

QColor pixel(const QImage& image, int x, int y);

// Where one exact colour lies in an area of a picture: the smallest box around
// its pixels (right and bottom inclusive; -1 and the largest int when none) and
// how many there are.
struct ColorExtent {
  int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
  int right = -1, bottom = -1;
  int pixels = 0;
};
ColorExtent ExtentOf(const QImage& image, const QRect& area, const QColor& color);

// Sets an environment variable, or unsets it for no value, until the
// object goes; then puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Things a folder can hold besides files, made in the test's own folder.
void MakeFifo(const std::filesystem::path& path);
void MakeSocket(const std::filesystem::path& path);
// Two links that lead to each other.
void MakeLinkLoop(const std::filesystem::path& path);

// Runs what the event loop would: queued work, and windows taken down.
void Settle();
// How many top-level windows of that name exist.
int WindowsNamed(const char* name);

// Lets failing expectations show colours as colours.
void PrintTo(const QColor& color, std::ostream* out);

// A part of a test that needs an ordinary user's permissions runs, when the
// tests run as root, as the unprivileged user nobody instead of being
// skipped; otherwise as the current user. A sanitized child writes its
// reports to a folder it may write; they are moved to where the test's own
// go when this ends, so that they fail the run as the test's own would.
class UnprivilegedRun {
 public:
  UnprivilegedRun();
  ~UnprivilegedRun();
  UnprivilegedRun(const UnprivilegedRun&) = delete;
  UnprivilegedRun& operator=(const UnprivilegedRun&) = delete;

  // The command line that runs `argv` as that user.
  std::vector<std::string> command(std::vector<std::string> argv) const;
  // `variables` with the sanitizers' reports sent where the child may write.
  std::vector<std::string> environment(std::vector<std::string> variables) const;
  // Lets that user write `path` and everything in it.
  void giveAway(const std::filesystem::path& path) const;

 private:
  TemporaryFolder reports_;
};

// Runs the test case `testName` ("Suite.Case") of this test program on its
// own, as an ordinary user, with its own temporary folder: a success when it
// ran and passed, and neither when it failed, was skipped or did not run.
::testing::AssertionResult RunAsUnprivilegedUser(const std::string& testName,
                                                 const std::vector<std::string>& variables = {});
// The same for the test that is running, e.g. as root:
//   if (geteuid() == 0) { EXPECT_TRUE(RunThisTestAsUnprivilegedUser()); return; }
::testing::AssertionResult RunThisTestAsUnprivilegedUser(
    const std::vector<std::string>& variables = {});
