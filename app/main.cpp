#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/form1.h"
#include "forms/program.h"
#include "sound/sdl_cue_player.h"

namespace {

// Without a display Qt aborts with a message meant for developers; a player
// gets one line that says what is wrong and what helps.
bool aboutMissingDisplay(const QString& message) {
  return message.contains("could not connect to display") ||
         message.contains("Could not load the Qt platform plugin") ||
         message.contains("no Qt platform plugin could be initialized");
}

void explainMissingDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (aboutMissingDisplay(message)) {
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

// An open sound device keeps a thread that wakes every few milliseconds,
// even in silence. The device is let go once no cue has sounded for a while
// (longer than any cue lasts) and opened again by the next cue, so a game
// that waits costs nothing.
class DeviceReleasingPlayer final : public sound::CuePlayer {
 public:
  static constexpr std::chrono::seconds kSilenceBeforeRelease{5};

  explicit DeviceReleasingPlayer(std::filesystem::path programDirectory)
      : player_(std::move(programDirectory)) {
    release_.setSingleShot(true);
    release_.setInterval(kSilenceBeforeRelease);
    QObject::connect(&release_, &QTimer::timeout, [this] { player_.releaseDevice(); });
  }

  void play(const std::string& cue) override {
    player_.play(cue);
    release_.start();
  }

 private:
  sound::SdlCuePlayer player_;
  QTimer release_;
};

}  // namespace

int main(int argc, char** argv) {
  qInstallMessageHandler(explainMissingDisplay);
  QApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  QGuiApplication::setDesktopFileName(TESSAVOND_APP_ID);

  forms::SetApplicationIcon(forms::ProgramFile("tessavond.png"));
  Form1 form(std::make_unique<DeviceReleasingPlayer>(forms::ProgramDirectory()));
  form.Form_Load();
  form.Me.Show();
  return QApplication::exec();
}
