// tessavond-score-saver DIR FIRST
//
// The main window saving changing best scores in a loop, until it is killed:
// tables FIRST, FIRST+1, ... into DIR/SCORE.TXT through Form1::SaveScore.
// Before each save it writes the table's number and a newline to standard
// output, unbuffered, so that whoever kills it knows which save it broke into.
// A save that fails ends it with status 3 and the message on standard error.

#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <string>

#include "forms/message_box.h"
#include "forms/program.h"
#include "forms/timer.h"
#include "game/form1.h"
#include "tests/crash/score_tables.h"

namespace {

class Silent final : public sound::CuePlayer {
 public:
  void play(const std::string&) override {}
};

void Announce(std::uint32_t number) {
  const std::string line = std::to_string(number) + "\n";
  if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    std::exit(4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tessavond-score-saver DIR FIRST\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Each save is waited for, so that the one announced is the one running.
  forms::Timer::useManualClock(true);
  forms::SetProgramDirectory(argv[1]);
  forms::SetMsgBoxResponder(
      [](const std::string& prompt, forms::MsgBoxStyle) -> forms::MsgBoxResult {
        std::cerr << "tessavond-score-saver: " << prompt << '\n';
        std::exit(3);
      });
  game::Form1 form(std::make_unique<Silent>());
  form.LoadScore();
  for (auto number = static_cast<std::uint32_t>(std::stoul(argv[2]));; ++number) {
    Announce(number);
    form.HiScore = TableNumber(number);
    form.SaveScore();
  }
}
