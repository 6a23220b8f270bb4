// tessavond-score-racer DIR INDEX COUNT
//
// One copy of the game making COUNT records in a row for vegetable INDEX in
// DIR, while another copy does the same for another vegetable in the same
// folder. After each save the file must hold this copy's record, and no best
// in it may ever have gone down: two saves that read and replace the file at
// the same time (a folder lock that lets both in) lose one of them. Ends
// with status 1 and one line on standard error when that happens, 3 when a
// save fails.

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "forms/message_box.h"
#include "forms/program.h"
#include "forms/timer.h"
#include "game/form1.h"

namespace {

class Silent final : public sound::CuePlayer {
 public:
  void play(const std::string&) override {}
};

rules::HiScoreTable OnFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return rules::ReadScoreFile(std::string(std::istreambuf_iterator<char>(in), {})).values;
}

int Failure(const std::string& message) {
  std::cerr << "tessavond-score-racer: " << message << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: tessavond-score-racer DIR INDEX COUNT\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  forms::Timer::useManualClock(true);  // each save is waited for
  forms::SetProgramDirectory(argv[1]);
  forms::SetMsgBoxResponder(
      [](const std::string& prompt, forms::MsgBoxStyle) -> forms::MsgBoxResult {
        std::cerr << "tessavond-score-racer: " << prompt << '\n';
        std::exit(3);
      });
  const auto index = static_cast<std::size_t>(std::stoul(argv[2]));
  const int count = std::stoi(argv[3]);
  const std::filesystem::path file = std::filesystem::path(argv[1]) / "SCORE.TXT";

  game::Form1 form(std::make_unique<Silent>());
  form.LoadScore();
  rules::HiScoreTable seen = OnFile(file);
  for (int record = 1; record <= count; ++record) {
    form.HiScore[index] = static_cast<std::int16_t>(record);
    form.SaveScore();
    while (form.scoreSaveRetry().pending()) form.scoreSaveRetry().elapse();
    const rules::HiScoreTable now = OnFile(file);
    if (now[index] != record) {
      return Failure("record " + std::to_string(record) + " is not in the file");
    }
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (now[i] < seen[i]) {
        return Failure("best " + std::to_string(i) + " went down from " + std::to_string(seen[i]) +
                       " to " + std::to_string(now[i]));
      }
    }
    seen = now;
  }
  return 0;
}
