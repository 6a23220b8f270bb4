#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>

#include "app/command_line.h"
#include "forms/first_frame.h"
#include "forms/program.h"
#include "game/form1.h"
#include "platform/end_signals.h"
#include "platform/font_configuration.h"
#include "platform/platform_check.h"
#include "platform/resource_limits.h"
#include "platform/score_location.h"
#include "platform/session_bus.h"
#include "platform/startup_trace.h"
#include "platform/translations.h"
#include "platform/windows_taken_away.h"
#include "sound/cue_thread.h"
#include "sound/server_or_sdl_player.h"

namespace {

// A platform or an X display named on the command line is Qt's to check.
bool NamesPlatformOrDisplay(int argc, char** argv) {
  return std::any_of(argv + 1, argv + argc, [](std::string_view argument) {
    if (argument.starts_with("--")) argument.remove_prefix(1);
    const std::string_view option = argument.substr(0, argument.find('='));
    return option == "-platform" || option == "-display";
  });
}

// Started with a standard stream closed (`2>&-`), the next file opened takes
// its number: the X connection as descriptor 2 would get every warning
// written to standard error and the window would hang. Each closed one is
// taken by /dev/null first.
void OpenClosedStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != stream) {
      dup2(opened, stream);
      close(opened);
    }
  }
}

// Qt paints nothing on a display of fewer colours: the window would be one
// colour. One line says so instead.
bool ExplainShallowDisplay() {
  constexpr int kFewestBits = 15;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr || screen->depth() >= kFewestBits) return false;
  std::fprintf(stderr,
               "tessavond: the display shows %d-bit colour; the game needs a display of %d bits "
               "or more\n",
               screen->depth(), kFewestBits);
  return true;
}

// A system's install keeps the data files in a folder of their own, named
// from the program's, and each player's best scores in the player's own
// folder; elsewhere both lie beside the program.
void UseInstalledLayout() {
  constexpr std::string_view kDataFolder = TESSAVOND_DATA_FOLDER;
  if (kDataFolder.empty()) return;
  forms::SetProgramDirectory(forms::ExecutableDirectory() / kDataFolder);
  platform::KeepScoresApartFromProgram();
}

// The sound plays on a thread of its own. Where none is to be had (ulimit
// -v, ulimit -u), one line says so and there is no player, rather than
// std::terminate's lines and an abort.
std::unique_ptr<sound::CueThread> StartCuePlayer() {
  try {
    return std::make_unique<sound::CueThread>(
        std::make_unique<sound::ServerOrSdlPlayer>(forms::ProgramDirectory()));
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "tessavond: no thread could be started for the sound (%s)\n",
                 error.what());
    return nullptr;
  }
}

// Once the game's own objects are gone (its scores and sounds written), all
// that is left is Qt's teardown, and on Wayland that can wait for good: Qt
// 6.4 stops its two event threads there, the first may stop with a read of
// the connection prepared for it and never cancelled, and the second, caught
// reading, then waits for that read in libwayland, and the process with it.
// The process ends without that teardown. A sanitizer build first looks for
// what the game leaked, as it would have at exit.
[[noreturn]] void EndWithoutQtTeardown(int status) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  platform::MarkStartUp("main() entered");
  if (const auto status = AnswerCommandLine(argc, argv)) return *status;
  if (const auto problem = platform::ResourceLimitProblem()) {
    std::fputs(problem->c_str(), stderr);
    return 1;
  }
  platform::ShareOneHeapUnderAnAddressSpaceLimit();
  platform::KeepDrawingThreadsSmall();
  platform::AvoidASessionBusThatDoesNotAnswer();
  platform::PlatformCheck check;
  if (!NamesPlatformOrDisplay(argc, argv)) {
    if (const auto problem = check.problem()) {
      std::fputs(rules::PlatformProblemText(*problem).c_str(), stderr);
      return 1;
    }
  }
  platform::FontConfigurationLoad fonts;
  QApplication app(argc, argv);
  check.letGo();
  platform::MarkStartUp("QApplication (platform, X connection)");
  if (ExplainShallowDisplay()) return 1;
  platform::CloseWindowsTakenAway();
  UseInstalledLayout();
  QGuiApplication::setDesktopFileName(TESSAVOND_APP_ID);
  platform::UseQtTranslations(QLocale());
  platform::MarkStartUp("Qt translations");

  forms::SetApplicationIcon(forms::ProgramFile("tessavond.png"));
  platform::MarkStartUp("icon");
  auto player = StartCuePlayer();
  if (!player) return 1;
  sound::CueThread& cues = *player;
  platform::MarkStartUp("sound player");
  auto form = std::make_unique<game::Form1>(std::move(player));
  platform::CloseOnEndSignals([&form] { form->Me.window()->close(); });
  platform::MarkStartUp("main window laid out");
  form->Form_Load();
  platform::MarkStartUp("Form_Load");
  // Showing the window asks for fonts; Qt is not to load them a second time.
  fonts.wait();
  platform::MarkStartUp("font configuration waited for");
  platform::MarkFirstFrame(form->Me.window());
  form->Me.Show();
  platform::MarkStartUp("shown");
  // The sound server's connection and stream, ready for the first cue, are
  // made on the cue thread once the window shows, not before.
  forms::AfterFirstFrame(form->Me.window(), [&cues] { cues.prepare(); });
  const int status = QApplication::exec();
  // The game's own objects go first, and finish what they hold as they go.
  form.reset();
  EndWithoutQtTeardown(status);
}
