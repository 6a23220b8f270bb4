#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/command_line.h"
#include "forms/program.h"
#include "game/form1.h"
#include "platform/font_configuration.h"
#include "platform/platform_check.h"
#include "platform/score_location.h"
#include "platform/startup_trace.h"
#include "platform/translations.h"
#include "platform/windows_taken_away.h"
#include "sound/device_releasing_player.h"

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

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  platform::MarkStartUp("main() entered");
  if (const auto status = AnswerCommandLine(argc, argv)) return *status;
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
  auto player = std::make_unique<sound::DeviceReleasingPlayer>(forms::ProgramDirectory());
  platform::MarkStartUp("sound player");
  game::Form1 form(std::move(player));
  platform::MarkStartUp("main window laid out");
  form.Form_Load();
  platform::MarkStartUp("Form_Load");
  // Showing the window asks for fonts; Qt is not to load them a second time.
  fonts.wait();
  platform::MarkStartUp("font configuration waited for");
  platform::MarkFirstFrame(form.Me.window());
  form.Me.Show();
  platform::MarkStartUp("shown");
  return QApplication::exec();
}
