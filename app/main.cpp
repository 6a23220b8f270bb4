#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "forms/program.h"
#include "game/form1.h"
#include "sound/device_releasing_player.h"

namespace {

// Without a display Qt aborts with a message meant for developers; a player
// gets one line that says what is wrong and what helps.
bool AboutMissingDisplay(const QString& message) {
  return message.contains("could not connect to display") ||
         message.contains("Could not load the Qt platform plugin") ||
         message.contains("no Qt platform plugin could be initialized");
}

void ExplainMissingDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (AboutMissingDisplay(message)) {
    if (type != QtFatalMsg) return;
    std::fputs(
        "tessavond: no display could be opened. Start the game from a desktop session, or run it "
        "under a virtual X server: xvfb-run make run\n",
        stderr);
    std::_Exit(1);
  }
  std::fputs(qPrintable(message + '\n'), stderr);
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(ExplainMissingDisplay);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  QGuiApplication::setDesktopFileName(TESSAVOND_APP_ID);

  forms::SetApplicationIcon(forms::ProgramFile("tessavond.png"));
  Form1 form(std::make_unique<sound::DeviceReleasingPlayer>(forms::ProgramDirectory()));
  form.Form_Load();
  form.Me.Show();
  return QApplication::exec();
}
