// The game's handlers in process on the offscreen platform, each timed with
// the repaint it causes, and a check that each repaints only what changed.
// Google Benchmark times them; the rows of the table come out on standard
// output, Google Benchmark's own report on standard error.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "forms/message_box.h"
#include "forms/program.h"
#include "forms/timer.h"
#include "game/form1.h"
#include "paint_recorder.h"
#include "report.h"
#include "tools/scenario/shipped_data.h"
#include "ui/frm_help_doc.h"

namespace {

constexpr const char* kHelpFileName = "Readme-ｒ.txt";
constexpr std::size_t kMebibyte = 1024 * 1024;
// Where the status label and a cut mark lie, in the pixels of their widgets.
const QRect statusLabelOnFace(24, 240, 273, 25);
constexpr double probeCutX = 100;
// The mark's line and a pixel around it, inside the board's one-pixel frame.
const QRect probeMarkOnBoard(static_cast<int>(probeCutX), 8, 3, 75);

class SilentCues final : public sound::CuePlayer {
 public:
  void play(const std::string&) override {}
};

// The main window as the game runs it, in a program directory of its own
// holding the shipped data, with time delivered tick by tick.
class Harness {
 public:
  Harness() {
    const std::filesystem::path dir = directory();
    CopyShippedData(dir);
    forms::SetProgramDirectory(dir);
    forms::Timer::useManualClock(true);
    forms::SetMsgBoxResponder(
        [](const std::string&, forms::MsgBoxStyle) { return forms::MsgBoxResult::Ok; });
    form = std::make_unique<game::Form1>(std::make_unique<SilentCues>());
    form->Form_Load();
    form->Me.Show();
    paints.watch(form->Me.client(), "face");
    paints.watch(form->Main.widget(), "board");
  }

  std::filesystem::path directory() const { return dir_.path().toStdString(); }
  std::filesystem::path helpFile() const {
    return directory() / forms::PathFromUtf8(kHelpFileName);
  }

  std::unique_ptr<game::Form1> form;
  PaintRecorder paints;

 private:
  QTemporaryDir dir_;
};

Harness* harness = nullptr;

// What the event loop would paint next: the updates handlers asked for.
void PaintPending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

void Settle() {
  QCoreApplication::processEvents();
  PaintPending();
}

// From Idle through the countdown to the first moment of cutting.
void StartCutting(game::Form1& form) {
  form.mnuGameStart_Click();
  for (int tick = 0; tick < 4; ++tick) form.Timer1.tick();
  Settle();
}

void Reset(game::Form1& form) {
  form.Init();
  Settle();
}

// A left-button press as the window system delivers it, at board pixels.
void PressBoard(game::Form1& form, double x, double y) {
  QWidget* board = form.Main.widget();
  const QPointF at(x + 1, y + 1);
  QMouseEvent press(QEvent::MouseButtonPress, at, board->mapTo(board->window(), at),
                    board->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(board, &press);
}

void Press(benchmark::State& state) {
  game::Form1& form = *harness->form;
  StartCutting(form);
  double x = 40;
  for (auto _ : state) {
    if (form.CutCount >= game::kMaxCuts) {
      state.PauseTiming();
      Reset(form);
      StartCutting(form);
      state.ResumeTiming();
    }
    PressBoard(form, x, 44);
    PaintPending();
    x = x >= 190 ? 40 : x + 1.5;
  }
  Reset(form);
}

// The press that makes the `cut`th mark, with `cut` - 1 marks on the board
// already: each run takes its mark back, untimed, so the next finds the same.
void PressAtCut(benchmark::State& state, int cut) {
  game::Form1& form = *harness->form;
  StartCutting(form);
  for (int made = 1; made < cut; ++made) PressBoard(form, 40 + made * 1.5, 44);
  PaintPending();
  for (auto _ : state) {
    PressBoard(form, probeCutX, 44);
    PaintPending();
    state.PauseTiming();
    form.Line1(form.CutCount - 1).setVisible(false);
    form.CutCount = static_cast<std::int16_t>(form.CutCount - 1);
    PaintPending();
    state.ResumeTiming();
  }
  Reset(form);
}

void PressFirstCut(benchmark::State& state) { PressAtCut(state, 1); }
void PressHundredthCut(benchmark::State& state) { PressAtCut(state, game::kMaxCuts); }

void Tick(benchmark::State& state) {
  game::Form1& form = *harness->form;
  StartCutting(form);
  for (auto _ : state) {
    // Stays in the cutting phase: the tick that finds the limit ends the game.
    if (form.TimeCount >= game::kTimeLimitTenths - 1) form.TimeCount = 0;
    form.Timer1.tick();
    PaintPending();
  }
  Reset(form);
}

void ScoreShow(benchmark::State& state) {
  game::Form1& form = *harness->form;
  // Nobody beats these, so the score file is never written.
  form.HiScore.fill(std::numeric_limits<std::int16_t>::max());
  form.CutCount = game::kMaxCuts;
  for (int cut = 1; cut <= game::kMaxCuts; ++cut) {
    form.CutPos[static_cast<std::size_t>(cut)] = static_cast<std::int16_t>(cut * 8 / 5);
  }
  form.TimeCount = 150;
  for (auto _ : state) {
    form.Score = 0;
    form.ScoreShow();
  }
  form.LoadScore();
  Reset(form);
}

void LoadAndSaveScore(benchmark::State& state) {
  game::Form1& form = *harness->form;
  for (auto _ : state) {
    form.LoadScore();
    form.SaveScore();
  }
}

void ShowObject(benchmark::State& state) {
  game::Form1& form = *harness->form;
  std::uint8_t vegetable = 0;
  for (auto _ : state) {
    vegetable = static_cast<std::uint8_t>((vegetable + 1) % game::kVegetableCount);
    form.ObjectNo = vegetable;
    form.ShowObject();
    PaintPending();
  }
  form.ObjectNo = 0;
  Reset(form);
}

// Copies of the shipped help text up to `size` bytes, topped up with one
// line of ASCII to exactly that size.
std::string HelpTextOfSize(std::size_t size) {
  std::ifstream in(std::filesystem::path(TESSAVOND_DATA_DIR) / forms::PathFromUtf8(kHelpFileName),
                   std::ios::binary);
  const std::string shipped{std::istreambuf_iterator<char>(in), {}};
  std::string text;
  while (text.size() + shipped.size() <= size) text += shipped;
  if (size - text.size() >= 2) text += std::string(size - text.size() - 2, 'x') + "\r\n";
  return text;
}

void WriteHelpFile(const std::string& bytes) {
  std::ofstream(harness->helpFile(), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The memory the window held goes back to the system, so that every opening
// finds what the first in a game finds. glibc keeps freed blocks below 32 MiB
// for the next, but maps those above afresh: without this, the files up to
// 10 MiB would reuse pages the last opening had touched while 64 MiB paid
// for new ones, and their times per MiB would not compare.
void CloseHelp(game::Form1& form) {
  form.HelpDoc->Me.Unload();
  // Outside an event loop a window let go later goes only when asked.
  while (form.HelpDoc) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  malloc_trim(0);
}

// From the command to the help window's first frame.
void OpenHelpFile(benchmark::State& state, const std::string& bytes) {
  game::Form1& form = *harness->form;
  WriteHelpFile(bytes);
  for (auto _ : state) {
    form.mnuHelpDocument_Click();
    QCoreApplication::sendPostedEvents();
    form.HelpDoc->Me.window()->repaint();
    state.PauseTiming();
    CloseHelp(form);
    state.ResumeTiming();
  }
  WriteHelpFile(HelpTextOfSize(0));
}

void OpenHelp(benchmark::State& state, std::size_t size) {
  OpenHelpFile(state, HelpTextOfSize(size));
}

struct Figure {
  const char* name;
  void (*run)(benchmark::State&);
  const char* target;
  double limitMilliseconds;  // 0: no target
};

void OpenSmallHelp(benchmark::State& state) { OpenHelp(state, kMebibyte); }
void OpenEightMiBHelp(benchmark::State& state) { OpenHelp(state, 8 * kMebibyte); }
void OpenLargeHelp(benchmark::State& state) { OpenHelp(state, 10 * kMebibyte); }
void OpenHugeHelp(benchmark::State& state) { OpenHelp(state, 64 * kMebibyte); }
// A help file of one line as long as the window shows.
void OpenOneLineHelp(benchmark::State& state) {
  OpenHelpFile(state, std::string(8 * kMebibyte - 2, 'x') + "\r\n");
}

constexpr const char* pressFirstCut = "press at the 1st cut + its repaint";
constexpr const char* pressHundredthCut = "press at the 100th cut + its repaint";
constexpr const char* helpOneMiB = "help window opened, 1 MiB file";
constexpr const char* helpEightMiB = "help window opened, 8 MiB file";
constexpr const char* helpHugeMiB = "help window opened, 64 MiB file";

const Figure figures[] = {
    {"press on the board + its repaint", Press, "< 0.2 ms", 0.2},
    {pressFirstCut, PressFirstCut, "", 0},
    {pressHundredthCut, PressHundredthCut, "", 0},
    {"100 ms tick + status label repaint", Tick, "< 0.1 ms", 0.1},
    {"ScoreShow, 100 cuts (no save)", ScoreShow, "", 0},
    {"LoadScore + SaveScore", LoadAndSaveScore, "", 0},
    {"ShowObject + its repaint", ShowObject, "", 0},
    {helpOneMiB, OpenSmallHelp, "", 0},
    {helpEightMiB, OpenEightMiBHelp, "", 0},
    {"help window opened, 10 MiB file", OpenLargeHelp, "< 300 ms", 300},
    {helpHugeMiB, OpenHugeHelp, "< 1 s", 1000},
    {"help window opened, one line of 8 MiB", OpenOneLineHelp, "< 1 s", 1000},
};

// Keeps the median of each benchmark's repetitions, in milliseconds.
class MedianCollector final : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      medians[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Whether a handler repainted only inside `expected` of the widget it
// changed, and nothing of the other one.
Row RepaintRow(const char* what, const QRect& expected, QWidget* changed, QWidget* unchanged) {
  const PaintRecorder& paints = harness->paints;
  const QRegion painted = paints.painted(changed);
  const bool limited = !painted.isEmpty() && expected.contains(painted.boundingRect()) &&
                       paints.painted(unchanged).isEmpty();
  return {std::string(what) + " repaints", paints.describe(),
          "only " + paints.nameOf(changed) + " " + DescribeRect(expected), VerdictOf(limited)};
}

// What each handler makes the window repaint, read off one run of it.
void PrintRepaintRows() {
  game::Form1& form = *harness->form;
  StartCutting(form);
  harness->paints.clear();
  form.Timer1.tick();
  PaintPending();
  PrintRow(RepaintRow("a tick", statusLabelOnFace, form.Me.client(), form.Main.widget()));

  harness->paints.clear();
  PressBoard(form, probeCutX, 44);
  PaintPending();
  PrintRow(RepaintRow("a press", probeMarkOnBoard, form.Main.widget(), form.Me.client()));
  Reset(form);

  harness->paints.clear();
  form.ShowObject();
  PaintPending();
  PrintRow({"ShowObject repaints", harness->paints.describe(), "", Row::Verdict::Info});
  Reset(form);
}

// A benchmark that gave no median (it failed, or was skipped) fails its row
// rather than leave the table without it.
Row NoFigure(const std::string& figure, const std::string& target) {
  return {figure, "no figure", target.empty() ? "a figure" : target, Row::Verdict::Missed};
}

void PrintTimeRows(const MedianCollector& collector) {
  for (const Figure& figure : figures) {
    const auto found = collector.medians.find(figure.name);
    if (found == collector.medians.end()) {
      PrintRow(NoFigure(figure.name, figure.target));
      continue;
    }
    const double milliseconds = found->second;
    PrintRow({figure.name, Milliseconds(milliseconds), figure.target,
              figure.limitMilliseconds > 0 ? VerdictOf(milliseconds < figure.limitMilliseconds)
                                           : Row::Verdict::Info});
  }
}

// How cost grows with what the game holds: a ratio above `flatness` shows
// cost that grows faster than it should.
constexpr double flatness = 1.5;

void PrintGrowthRow(const MedianCollector& collector, const std::string& what, const char* larger,
                    const char* smaller, double sizeRatio) {
  const auto big = collector.medians.find(larger);
  const auto small = collector.medians.find(smaller);
  const std::string target = "<= " + Fixed(flatness, 1) + "x";
  if (big == collector.medians.end() || small == collector.medians.end()) {
    PrintRow(NoFigure(what, target));
    return;
  }
  const double ratio = big->second / small->second / sizeRatio;
  PrintRow({what, Fixed(ratio, 2) + "x", target, VerdictOf(ratio <= flatness)});
}

void PrintGrowthRows(const MedianCollector& collector) {
  PrintGrowthRow(collector, "press cost, 100th cut / 1st cut", pressHundredthCut, pressFirstCut, 1);
  PrintGrowthRow(collector, "help open time per MiB, 8 MiB / 1 MiB", helpEightMiB, helpOneMiB, 8);
  PrintGrowthRow(collector, "help open time per MiB, 64 MiB / 8 MiB", helpHugeMiB, helpEightMiB, 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  Harness running;
  harness = &running;
  Settle();
  PrintRepaintRows();
  for (const Figure& figure : figures) {
    benchmark::RegisterBenchmark(figure.name, figure.run)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  }
  MedianCollector collector;
  collector.SetOutputStream(&std::cerr);
  collector.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintTimeRows(collector);
  PrintGrowthRows(collector);
  benchmark::Shutdown();
  harness = nullptr;
  return 0;
}
