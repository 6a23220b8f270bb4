// tessavond-scenario [--dir DIR] [SCRIPT]
//
// Drives the real main window on the offscreen platform from a script of
// user actions and timer ticks, and prints every observable effect.

#include <QApplication>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "forms/message_box.h"
#include "forms/program.h"
#include "forms/timer.h"
#include "game/form1.h"
#include "tools/scenario/script.h"
#include "tools/scenario/shipped_data.h"
#include "tools/scenario/transcript.h"

namespace {

int Usage() {
  std::cerr << "usage: tessavond-scenario [--dir DIR] [SCRIPT]\n";
  return 2;
}

}  // namespace

// The locals' order matters: they are destroyed in reverse, so the form goes before the transcript
// it reports to and the temporary folder goes after both.
int main(int argc, char** argv) {
  std::filesystem::path directory;
  std::string scriptFile;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A final --dir with nothing after it fails this test and, starting with two dashes, the next
    // one too, so it ends in Usage().
    if (argument == "--dir" && i + 1 < argc) {
      directory = argv[++i];
    } else if (scriptFile.empty() && argument.rfind("--", 0) != 0) {
      scriptFile = argument;
    } else {
      return Usage();
    }
  }

  // QApplication picks its platform plugin while it is constructed, so the variable has to be set
  // before; a value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  QTemporaryDir temporary;
  if (directory.empty()) {
    directory = temporary.path().toStdString();
    CopyShippedData(directory);
  }
  if (!std::filesystem::is_directory(directory)) {
    std::cerr << "tessavond-scenario: not a directory: " << directory << '\n';
    return 2;
  }
  std::ifstream file;
  if (!scriptFile.empty()) {
    file.open(scriptFile);
    if (!file) {
      std::cerr << "tessavond-scenario: cannot read " << scriptFile << '\n';
      return 2;
    }
  }

  forms::SetProgramDirectory(directory);
  forms::Timer::useManualClock(true);
  Transcript transcript(std::cout);
  game::Form1 form(std::make_unique<RecordingCuePlayer>(transcript));
  Script script(form, transcript);
  forms::SetMsgBoxResponder([&](const std::string& prompt, forms::MsgBoxStyle style) {
    return script.answer(prompt, style);
  });
  // Without a form the transcript drops label, shape and line reports, so this comes before
  // Form_Load(), whose effects belong to the "load" step.
  transcript.watch(form);
  forms::SetObserver(&transcript);
  form.Form_Load();
  form.Me.Show();
  transcript.flush();
  if (const std::string error = Script::settle(); !error.empty()) {
    std::cerr << "tessavond-scenario: " << error << '\n';
    return 2;
  }
  transcript.stepDone("load");
  const int status = script.run(scriptFile.empty() ? std::cin : file);
  // Detached before the form is destroyed, so that its teardown prints nothing.
  forms::SetObserver(nullptr);
  return status;
}
