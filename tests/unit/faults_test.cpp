// Faults from outside the game: for each, what the user sees, that the game
// goes on, and that no best score already saved is lost.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "forms/program.h"
#include "forms/timer.h"
#include "sound/read_cue_file.h"
#include "sound/sdl_cue_player.h"
#include "tests/faults/private_mount.h"
#include "tests/unit/test_support.h"
#include "tools/scenario/shipped_data.h"
#include "ui/frm_help_doc.h"

namespace {

namespace fs = std::filesystem;
using rules::HiScoreTable;

const std::string kOldScores = " 5 \r\n 6 \r\n 7 \r\n";
const HiScoreTable kOldTable = {5, 6, 7};
// The game below against kOldTable.
const HiScoreTable kNewBestTable = {198, 6, 7};
const std::string kNewBestFile = " 198 \r\n 6 \r\n 7 \r\n";
const std::string kSaveFailed = "ハイスコアを保存できませんでした。\r\n";

std::set<fs::path> NamesIn(const fs::path& directory) {
  std::set<fs::path> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

// A long green onion game up to its result: one cut at the ideal width after
// a second of cutting scores 26 + 180 - 8 = 198, a new best against 5.
void PlayToTheResult(game::Form1& form) {
  form.mnuGameStart_Click();
  for (int i = 0; i < 4 + 10; ++i) form.Timer1.tick();
  form.Main_MouseDown(forms::LeftButton, 0, 36, 40);
  form.Main_MouseMove(0, 0, 201, 40);
  for (int i = 0; i < 3; ++i) form.Timer1.tick();
}

void PlayToTheEnd(game::Form1& form) {
  PlayToTheResult(form);
  for (int i = 0; i < 6; ++i) form.Timer1.tick();
}

// The main window again, now with the real sound player; returns the player.
sound::SdlCuePlayer& UseRealSound(LoadedMainWindow& main) {
  auto player = std::make_unique<sound::SdlCuePlayer>(main.directory(), sound::ReadCueFile);
  sound::SdlCuePlayer& kept = *player;
  main.form = std::make_unique<game::Form1>(std::move(player));
  main.form->Form_Load();
  main.form->Me.Show();
  return kept;
}

// A loaded main window whose program directory, holding kOldScores, a
// change makes unwritable. The change returns how to undo it, and is undone
// before the window and its directory go.
class UnwritableProgramDirectory {
 public:
  using Change = std::function<std::function<void()>(const fs::path&)>;
  explicit UnwritableProgramDirectory(const Change& change)
      : main([&](const fs::path& dir) {
          WriteFile(dir / "SCORE.TXT", kOldScores);
          undo_ = change(dir);
        }) {}
  ~UnwritableProgramDirectory() {
    if (undo_) undo_();
  }

 private:
  std::function<void()> undo_;

 public:
  LoadedMainWindow main;
};

// Every save fails with `reason`: the user is told each time, the game and
// the commands go on, HiScore keeps what they set, and the file on disk
// keeps the best scores saved before, with nothing left beside it.
void ExpectEverySaveToFailLosingNothing(LoadedMainWindow& main, const std::string& reason) {
  const fs::path dir = main.directory();
  const std::set<fs::path> names = NamesIn(dir);
  ASSERT_EQ(main.form->HiScore, kOldTable) << "reading works as before";
  ASSERT_TRUE(main.boxes.empty());

  PlayToTheResult(*main.form);
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].prompt, kSaveFailed + reason);
  EXPECT_EQ(main.boxes[0].style, forms::MsgBoxStyle::OkWarning);
  EXPECT_EQ(main.form->Label1.Caption(), "Score= 198 | Hiscore!!");
  EXPECT_EQ(main.form->HiScore, kNewBestTable);
  for (int i = 0; i < 6; ++i) main.form->Timer1.tick();
  EXPECT_EQ(main.form->GameState, game::Idle) << "the game went on to its end";

  main.answerBoxes(forms::MsgBoxResult::Yes);
  main.form->mnuHiscoreDelete_Click();
  ASSERT_EQ(main.boxes.size(), 3u) << "the question, then the failure";
  EXPECT_EQ(main.boxes[2].prompt, kSaveFailed + reason);
  EXPECT_EQ(main.form->HiScore, (HiScoreTable{0, 0, 0}));

  EXPECT_EQ(ReadFile(dir / "SCORE.TXT"), kOldScores);
  EXPECT_EQ(NamesIn(dir), names) << "no temporary file is left behind";
}

}  // namespace

// A folder the player may not write, as a system's install is: the best
// scores go to the player's own data folder, made when first needed and
// started from the bests beside the program, which are left as they are. Root writes into any
// directory whatever its permissions: as root the directory is bound
// read-only over itself in a private mount namespace, otherwise its write
// permission is taken away.
TEST(Faults, AReadOnlyProgramDirectoryKeepsTheScoresInThePlayersDataFolder) {
  const bool root = geteuid() == 0;
  if (root && !PrivateMount::Unavailable().empty()) GTEST_SKIP() << PrivateMount::Unavailable();
  QTemporaryDir home;
  const fs::path dataHome = fs::path(home.path().toStdString()) / "data";
  const fs::path scores = dataHome / "tessavond" / "SCORE.TXT";
  const ScopedEnvironment xdg("XDG_DATA_HOME", dataHome.string());
  std::string failure;
  UnwritableProgramDirectory window([&](const fs::path& dir) -> std::function<void()> {
    if (!root) {
      fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
      fs::permissions(dir / "SCORE.TXT", fs::perms::owner_write, fs::perm_options::remove);
      return [dir] { fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add); };
    }
    auto mount = std::make_shared<PrivateMount>(PrivateMount::ReadOnly(dir));
    failure = mount->failure();
    return [mount]() mutable { mount.reset(); };
  });
  if (!failure.empty()) GTEST_SKIP() << failure;
  LoadedMainWindow& main = window.main;
  const std::set<fs::path> names = NamesIn(main.directory());
  EXPECT_EQ(main.form->HiScore, kOldTable);
  EXPECT_EQ(ReadFile(scores), kOldScores) << "made at start-up";
  EXPECT_EQ(fs::status(scores.parent_path()).permissions(), fs::perms::owner_all);

  PlayToTheResult(*main.form);
  EXPECT_TRUE(main.boxes.empty());
  EXPECT_EQ(main.form->Label1.Caption(), "Score= 198 | Hiscore!!");
  EXPECT_EQ(ReadFile(scores), kNewBestFile);
  EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), kOldScores);
  EXPECT_EQ(NamesIn(main.directory()), names);
}

// A tmpfs of 64 KiB over the program directory, in a private mount
// namespace, holds the shipped data and the score file; a filler file takes
// the rest of it.
TEST(Faults, AFullDiskKeepsTheSavedScores) {
  if (const std::string refused = PrivateMount::Unavailable(); !refused.empty())
    GTEST_SKIP() << refused;
  std::string failure;
  UnwritableProgramDirectory window([&](const fs::path& dir) -> std::function<void()> {
    auto mount =
        std::make_shared<PrivateMount>(PrivateMount::SmallDisk(dir, std::size_t{64} << 10));
    failure = mount->failure();
    if (failure.empty()) {
      CopyShippedData(dir);
      WriteFile(dir / "SCORE.TXT", kOldScores);
      FillUp(dir);
    }
    return [mount]() mutable { mount.reset(); };
  });
  if (!failure.empty()) GTEST_SKIP() << failure;
  ExpectEverySaveToFailLosingNothing(window.main, "ディスクの空き容量が足りません。");
}

// A knife cursor that cannot be read leaves the pointer as it was: the
// ordinary arrow when the knife-up file is unusable from the start. Nothing
// is said, and the game plays and saves as ever.
TEST(Faults, MissingOrBrokenCursorFilesLeaveThePointerAsItWasAndTheGameGoesOn) {
  const fs::path up = forms::PathFromUtf8("包丁1.cur"), down = forms::PathFromUtf8("包丁2.cur");
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    bool knifeUpShown, knifeDownShown;
  };
  const Case cases[] = {
      {"both missing", [&](const fs::path& dir) { fs::remove(dir / up), fs::remove(dir / down); },
       false, false},
      {"both broken",
       [&](const fs::path& dir) { WriteFile(dir / up, "not a cursor"), WriteFile(dir / down, ""); },
       false, false},
      {"knife-up a folder",
       [&](const fs::path& dir) { fs::remove(dir / up), fs::create_directory(dir / up); }, false,
       true},
      // Reading the start of a process's own memory fails, even for root.
      {"knife-up unreadable",
       [&](const fs::path& dir) {
         fs::remove(dir / up), fs::create_symlink("/proc/self/mem", dir / up);
       },
       false, true},
      {"knife-down cut short",
       [&](const fs::path& dir) { WriteFile(dir / down, ReadFile(dir / down).substr(0, 100)); },
       true, false},
      {"knife-up a pipe", [&](const fs::path& dir) { fs::remove(dir / up), MakeFifo(dir / up); },
       false, true},
      {"knife-down a socket",
       [&](const fs::path& dir) { fs::remove(dir / down), MakeSocket(dir / down); }, true, false},
      {"knife-up a link loop",
       [&](const fs::path& dir) { fs::remove(dir / up), MakeLinkLoop(dir / up); }, false, true},
      {"knife-down a link to a device",
       [&](const fs::path& dir) {
         fs::remove(dir / down), fs::create_symlink("/dev/zero", dir / down);
       },
       true, false},
      // 2 GiB, sparse: only its first MiB is read, which holds the picture.
      {"knife-up followed by 2 GiB",
       [&](const fs::path& dir) { fs::resize_file(dir / up, std::uintmax_t{2} << 30); }, true,
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    LoadedMainWindow main([&](const fs::path& dir) {
      WriteFile(dir / "SCORE.TXT", kOldScores);
      test.spoil(dir);
    });
    const QWidget* board = main.form->Main.widget();
    const Qt::CursorShape idle = test.knifeUpShown ? Qt::BitmapCursor : Qt::ArrowCursor;
    EXPECT_EQ(board->cursor().shape(), idle);
    const QImage upPicture = board->cursor().pixmap().toImage();

    main.form->mnuGameStart_Click();
    for (int i = 0; i < 4; ++i) main.form->Timer1.tick();
    main.form->Main_MouseDown(forms::LeftButton, 0, 36, 40);
    if (test.knifeDownShown) {
      EXPECT_EQ(board->cursor().shape(), Qt::BitmapCursor);
      EXPECT_NE(board->cursor().pixmap().toImage(), upPicture);
    } else {
      EXPECT_EQ(board->cursor().shape(), idle);
      EXPECT_EQ(board->cursor().pixmap().toImage(), upPicture);
    }
    for (int i = 0; i < 10; ++i) main.form->Timer1.tick();
    main.form->Main_MouseMove(0, 0, 201, 40);
    for (int i = 0; i < 3 + 6; ++i) main.form->Timer1.tick();

    EXPECT_TRUE(main.boxes.empty());
    EXPECT_EQ(main.form->GameState, game::Idle);
    EXPECT_EQ(main.form->HiScore, kNewBestTable);
    EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), kNewBestFile);
  }
}

// A knife file that failed is not read again on every move, only once it
// has changed: here in place, to a picture of the same size, and shown once
// its time changes too.
TEST(Faults, AFailedCursorFileIsReadAgainOnlyOnceItHasChanged) {
  const fs::path up = forms::PathFromUtf8("包丁1.cur");
  std::string picture;
  LoadedMainWindow main([&](const fs::path& dir) {
    picture = ReadFile(dir / up);
    WriteFile(dir / up, std::string(picture.size(), 'x'));
  });
  // Named as the window names it: through the program folder's descriptor.
  const fs::path file = forms::ProgramFile("包丁1.cur");
  const QWidget* board = main.form->Main.widget();
  ASSERT_EQ(board->cursor().shape(), Qt::ArrowCursor);
  const auto failedAt = fs::last_write_time(file);
  WriteFile(file, picture);
  fs::last_write_time(file, failedAt);
  main.form->Main.setMouseIcon(file);
  EXPECT_EQ(board->cursor().shape(), Qt::ArrowCursor) << "read again though unchanged";
  fs::last_write_time(file, failedAt + std::chrono::seconds(1));
  main.form->Main.setMouseIcon(file);
  EXPECT_EQ(board->cursor().shape(), Qt::BitmapCursor);
}

// The help window opens all the same and names the cause; closing it
// brings the main window back for the next game.
TEST(Faults, AMissingOrUnreadableHelpFileShowsTheCauseAndTheGameGoesOn) {
  const fs::path help = forms::PathFromUtf8("Readme-ｒ.txt");
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    std::string shown;
  };
  const Case cases[] = {
      {"missing", [&](const fs::path& file) { fs::remove(file); },
       "ERROR!!\r\nファイルが見つかりません。"},
      // Reading the start of a process's own memory fails, even for root.
      {"unreadable",
       [&](const fs::path& file) { fs::remove(file), fs::create_symlink("/proc/self/mem", file); },
       "ERROR!!\r\nファイルを読み込めませんでした。"},
      {"a pipe", [&](const fs::path& file) { fs::remove(file), MakeFifo(file); },
       "ERROR!!\r\nファイルではなく名前付きパイプです。"},
      {"a socket", [&](const fs::path& file) { fs::remove(file), MakeSocket(file); },
       "ERROR!!\r\nファイルではなくソケットです。"},
      {"a folder", [&](const fs::path& file) { fs::remove(file), fs::create_directory(file); },
       "ERROR!!\r\nファイルではなくフォルダーです。"},
      {"a link loop", [&](const fs::path& file) { fs::remove(file), MakeLinkLoop(file); },
       "ERROR!!\r\nシンボリックリンクが循環しています。"},
      {"a link to a device",
       [&](const fs::path& file) { fs::remove(file), fs::create_symlink("/dev/zero", file); },
       "ERROR!!\r\nファイルではなくデバイスです。"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    LoadedMainWindow main([&](const fs::path& dir) {
      WriteFile(dir / "SCORE.TXT", kOldScores);
      test.spoil(dir / help);
    });
    main.form->mnuHelpDocument_Click();
    ASSERT_NE(main.form->HelpDoc, nullptr);
    EXPECT_EQ(main.form->HelpDoc->Text1.Text(), test.shown);
    EXPECT_TRUE(main.form->HelpDoc->Me.Visible());
    main.form->HelpDoc->Me.window()->close();
    Settle();
    EXPECT_EQ(main.form->HelpDoc, nullptr);
    ASSERT_TRUE(main.form->Me.Visible());

    PlayToTheEnd(*main.form);
    EXPECT_TRUE(main.boxes.empty());
    EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), kNewBestFile);
  }
}

// With no sound device every cue is silent and nothing is said.
TEST(Faults, WithoutAnAudioDeviceTheGamePlaysSilently) {
  ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
  LoadedMainWindow main([](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", kOldScores); });
  sound::SdlCuePlayer& player = UseRealSound(main);
  main.form->mnuGameStart_Click();
  EXPECT_EQ(player.queuedBytes(), 0u);
  PlayToTheEnd(*main.form);
  EXPECT_EQ(player.queuedBytes(), 0u);
  EXPECT_TRUE(main.boxes.empty());
  EXPECT_EQ(main.form->GameState, game::Idle);
  EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), kNewBestFile);
}

// SDL's disk driver plays into a named pipe that the test reads, which shows
// the device working; then the test closes its end and the driver's next
// write fails, as when a device is unplugged. (SIGPIPE is ignored for it, as
// a sound server's socket would be.) The rest of the game is silent.
TEST(Faults, AnAudioDeviceFailingDuringAGameLeavesTheRestSilent) {
  LoadedMainWindow main([](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", kOldScores); });
  const fs::path pipe = main.directory() / "sound.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const auto oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", pipe.string());
    sound::SdlCuePlayer& player = UseRealSound(main);

    main.form->mnuGameStart_Click();
    EXPECT_GT(player.queuedBytes(), 0u) << "the device opened for the first cue";
    char sound[4096];
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(reader, sound, sizeof sound) > 0; }, 5000))
        << "the device plays";
    close(reader);
    QTest::qWait(300);  // the driver's next writes meet the closed pipe

    PlayToTheEnd(*main.form);
    EXPECT_EQ(player.queuedBytes(), 0u) << "the failed device was let go";
    EXPECT_TRUE(main.boxes.empty());
    EXPECT_EQ(main.form->GameState, game::Idle);
    EXPECT_EQ(main.form->HiScore, kNewBestTable);
    EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), kNewBestFile);
    main.form.reset();
  }
  std::signal(SIGPIPE, oldPipeHandler);
}

// A real modal box and the real clock: the box that reports a failed save
// opens inside a timer tick. While it is open the game stands still; the
// ticks that fall due meanwhile are not stacked up, and once it is closed
// the game goes on at its pace.
TEST(Faults, AMessageBoxWhileTheTimerRunsHoldsTheGameUntilItCloses) {
  LoadedMainWindow main;
  game::Form1& form = *main.form;
  const fs::path file = main.directory() / "SCORE.TXT";
  fs::remove(file);
  fs::create_directory(file);
  struct RestoreStandIns {
    ~RestoreStandIns() { forms::Timer::useManualClock(true); }
  } restore;

  form.mnuGameStart_Click();
  for (int i = 0; i < 4 + 10; ++i) form.Timer1.tick();
  form.Main_MouseDown(forms::LeftButton, 0, 36, 40);
  forms::Timer::useManualClock(false);
  forms::SetMsgBoxResponder(nullptr);
  form.Main_MouseMove(0, 0, 201, 40);  // three real seconds to the result

  struct WhileOpen {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int state = -1, waitCount = -1;
    std::string label;
  } seen;
  bool closed = false;
  QTimer watcher;
  watcher.setInterval(50);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !seen.text.isEmpty()) return;
    seen.text = box->text();
    seen.icon = box->icon();
    QTimer::singleShot(2500, box, [&, box] {  // two ticks fall due meanwhile
      seen.state = form.GameState;
      seen.waitCount = form.WaitCount;
      seen.label = form.Label1.Caption();
      box->button(QMessageBox::Ok)->click();
      closed = true;
    });
  });
  watcher.start();

  ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000)) << "no box opened";
  EXPECT_EQ(seen.text.toStdString(),
            "ハイスコアを保存できませんでした。\n読み込めないファイルは上書きしません。\n"
            "ファイルではなくフォルダーです。");
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_EQ(seen.state, game::Finished) << "no tick ran inside the box";
  EXPECT_EQ(seen.waitCount, 0);
  EXPECT_EQ(seen.label, " 1") << "the result comes after the box";

  EXPECT_EQ(form.GameState, game::ShowingResult);
  EXPECT_EQ(form.Label1.Caption(), "Score= 198 | Hiscore!!");
  QTest::qWait(300);
  EXPECT_GE(form.WaitCount, 5) << "the ticks that fell due meanwhile are not stacked up";
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.WaitCount == 4; }, 2000))
      << "the clock goes on at its pace";
  EXPECT_EQ(form.HiScore[0], 198);
  EXPECT_TRUE(fs::is_directory(file));
}

// A score file that is there but is no regular file, or cannot be read, is
// reported at start-up and never replaced: a new best is kept in memory and
// its save fails, saying why.
TEST(Faults, AScoreFileOfAnyOtherKindIsReportedAndNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string cause;
    std::function<bool(const fs::path&)> untouched;
  };
  const auto isLinkTo = [](const char* target) {
    return [target](const fs::path& f) { return fs::read_symlink(f) == target; };
  };
  const Case cases[] = {
      {"a pipe", MakeFifo, "ファイルではなく名前付きパイプです。",
       [](const fs::path& f) { return fs::is_fifo(f); }},
      {"a socket", MakeSocket, "ファイルではなくソケットです。",
       [](const fs::path& f) { return fs::is_socket(f); }},
      {"a link loop", MakeLinkLoop, "シンボリックリンクが循環しています。",
       [](const fs::path& f) { return fs::is_symlink(f); }},
      {"a link to a device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "ファイルではなくデバイスです。", isLinkTo("/dev/zero")},
      {"a link to a pipe",
       [](const fs::path& f) {
         MakeFifo(f.string() + ".pipe");
         fs::create_symlink(f.filename().string() + ".pipe", f);
       },
       "ファイルではなく名前付きパイプです。",
       [](const fs::path& f) { return fs::is_fifo(f.string() + ".pipe"); }},
      // Reading the start of a process's own memory fails, even for root.
      {"unreadable", [](const fs::path& f) { fs::create_symlink("/proc/self/mem", f); },
       "ファイルを読み込めませんでした。", isLinkTo("/proc/self/mem")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    LoadedMainWindow main([&](const fs::path& dir) { test.make(dir / "SCORE.TXT"); });
    const fs::path file = main.directory() / "SCORE.TXT";
    ASSERT_EQ(main.boxes.size(), 1u);
    EXPECT_EQ(main.boxes[0].prompt, "ハイスコアを読み込めませんでした。\r\n" + test.cause);
    EXPECT_EQ(main.form->HiScore, (HiScoreTable{0, 0, 0}));

    PlayToTheResult(*main.form);
    ASSERT_EQ(main.boxes.size(), 2u);
    EXPECT_EQ(main.boxes[1].prompt,
              kSaveFailed + "読み込めないファイルは上書きしません。\r\n" + test.cause);
    EXPECT_EQ(main.form->Label1.Caption(), "Score= 198 | Hiscore!!");
    EXPECT_EQ(main.form->HiScore, (HiScoreTable{198, 0, 0})) << "kept in memory";
    for (int i = 0; i < 6; ++i) main.form->Timer1.tick();
    EXPECT_EQ(main.form->GameState, game::Idle);
    EXPECT_TRUE(test.untouched(file));
  }
}

// 2 GiB, sparse: the three bests are read from its first lines, and the
// file is left as it is.
TEST(Faults, AnEndlessScoreFileGivesItsFirstLines) {
  LoadedMainWindow main([](const fs::path& dir) {
    WriteFile(dir / "SCORE.TXT", kOldScores);
    fs::resize_file(dir / "SCORE.TXT", std::uintmax_t{2} << 30);
  });
  EXPECT_TRUE(main.boxes.empty());
  EXPECT_EQ(main.form->HiScore, kOldTable);
  EXPECT_EQ(fs::file_size(main.directory() / "SCORE.TXT"), std::uintmax_t{2} << 30);
}

// A score file the player may read but not write beside the program, in a
// folder the player may write (copied from read-only media): the scores
// move to the player's own file, which starts from the bests beside the
// program. Root writes any file: the test runs as nobody then.
TEST(Faults, AReadOnlyScoreFileBesideTheProgramGivesThePlayersFileItsBests) {
  if (geteuid() == 0) {
    EXPECT_TRUE(RunThisTestAsUnprivilegedUser());
    return;
  }
  QTemporaryDir home;
  const fs::path scores = fs::path(home.path().toStdString()) / "tessavond" / "SCORE.TXT";
  const ScopedEnvironment xdg("XDG_DATA_HOME", home.path().toStdString());
  LoadedMainWindow main([](const fs::path& dir) {
    WriteFile(dir / "SCORE.TXT", kOldScores);
    fs::permissions(dir / "SCORE.TXT",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  });
  EXPECT_EQ(main.form->HiScore, kOldTable);
  EXPECT_EQ(ReadFile(scores), kOldScores);
  PlayToTheEnd(*main.form);
  EXPECT_TRUE(main.boxes.empty());
  EXPECT_EQ(ReadFile(scores), kNewBestFile);
  EXPECT_EQ(ReadFile(main.directory() / "SCORE.TXT"), kOldScores);
}

// The program folder renamed, then deleted, while the game runs: the game
// keeps to the folder it started in. Its help and its scores are found
// under the new name, and a save into the deleted folder fails, saying so,
// without making the folder again.
TEST(Faults, AProgramFolderRenamedOrDeletedMeanwhileIsStillTheOneUsed) {
  LoadedMainWindow main([](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", kOldScores); });
  const fs::path started = main.directory();
  const fs::path renamed = started.string() + "-renamed";
  fs::rename(started, renamed);
  main.form->mnuHelpDocument_Click();
  ASSERT_NE(main.form->HelpDoc, nullptr);
  EXPECT_EQ(main.form->HelpDoc->Text1.Text().rfind("ERROR!!", 0), std::string::npos);
  main.form->HelpDoc->Me.window()->close();
  Settle();
  PlayToTheEnd(*main.form);
  EXPECT_TRUE(main.boxes.empty());
  EXPECT_EQ(ReadFile(renamed / "SCORE.TXT"), kNewBestFile);
  EXPECT_FALSE(fs::exists(started)) << "a new folder took the old name";

  fs::remove_all(renamed);
  main.form->Main_MouseMove(0, 0, 100, 40);
  main.answerBoxes(forms::MsgBoxResult::Yes);
  main.form->mnuHiscoreDelete_Click();
  ASSERT_EQ(main.boxes.size(), 2u);
  EXPECT_EQ(main.boxes[1].prompt, kSaveFailed + "ファイルが見つかりません。");
  EXPECT_FALSE(fs::exists(renamed));
  EXPECT_FALSE(fs::exists(started));
}

namespace {

std::string TitleOf(const LoadedMainWindow& main) {
  return main.form->Me.window()->windowTitle().toStdString();
}

const std::string kTitle = "Vorzen!!Tessavond";
const std::string kUnsavedTitle = "Vorzen!!Tessavond（ハイスコア未保存）";

// Once the save can be made, the record lands: on the try again, at the
// next save (here the next record, on the daikon), or when the window closes.
struct LaterSave {
  const char* what;
  std::function<void(LoadedMainWindow&)> make;
  HiScoreTable saved;
};

void PrintTo(const LaterSave& way, std::ostream* out) { *out << way.what; }

const LaterSave kLaterSaves[] = {
    {"on the timer", [](LoadedMainWindow& main) { main.form->scoreSaveRetry().elapse(); },
     kNewBestTable},
    {"at the next save",
     [](LoadedMainWindow& main) {
       main.form->mnuObjectSelect_Click(1);
       main.form->mnuGameStart_Click();
       for (int i = 0; i < 4 + 10; ++i) main.form->Timer1.tick();
       main.form->Main_MouseDown(forms::LeftButton, 0, 36, 40);
       main.form->Main_MouseMove(0, 0, 240, 40);
       for (int i = 0; i < 3; ++i) main.form->Timer1.tick();
     },
     {198, 198, 7}},
    {"at the close", [](LoadedMainWindow& main) { main.form.reset(); }, kNewBestTable},
};

class ARecordThatCouldNotBeSaved : public ::testing::TestWithParam<LaterSave> {};

}  // namespace

// The disk full at the record: the save fails, the record is kept in memory,
// the title says so and the save is tried again. Once space is free again,
// the record is saved and the title is as before.
TEST_P(ARecordThatCouldNotBeSaved, IsSavedOnceTheDiskHasSpaceAgain) {
  if (const std::string refused = PrivateMount::Unavailable(); !refused.empty())
    GTEST_SKIP() << refused;
  fs::path dir;
  std::string failure;
  UnwritableProgramDirectory window([&](const fs::path& folder) -> std::function<void()> {
    dir = folder;
    auto mount =
        std::make_shared<PrivateMount>(PrivateMount::SmallDisk(folder, std::size_t{64} << 10));
    failure = mount->failure();
    if (failure.empty()) {
      CopyShippedData(folder);
      WriteFile(folder / "SCORE.TXT", kOldScores);
      FillUp(folder);
    }
    return [mount]() mutable { mount.reset(); };
  });
  if (!failure.empty()) GTEST_SKIP() << failure;
  LoadedMainWindow& main = window.main;
  PlayToTheResult(*main.form);
  ASSERT_EQ(main.boxes.size(), 1u);
  EXPECT_EQ(main.boxes[0].prompt, kSaveFailed + "ディスクの空き容量が足りません。");
  EXPECT_EQ(TitleOf(main), kUnsavedTitle);
  EXPECT_TRUE(main.form->scoreSaveRetry().pending());
  main.form->scoreSaveRetry().elapse();
  EXPECT_EQ(ReadFile(dir / "SCORE.TXT"), kOldScores) << "still no room";
  for (int i = 0; i < 6; ++i) main.form->Timer1.tick();

  fs::remove(dir / "filler");
  GetParam().make(main);
  EXPECT_EQ(rules::ReadScoreFile(ReadFile(dir / "SCORE.TXT")).values, GetParam().saved);
  if (main.form) {
    EXPECT_EQ(TitleOf(main), kTitle);
    EXPECT_FALSE(main.form->scoreSaveRetry().pending());
    EXPECT_EQ(main.boxes.size(), 1u) << "the cause was told once";
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ARecordThatCouldNotBeSaved, ::testing::ValuesIn(kLaterSaves));

// The score file briefly something else at the record: the save fails,
// saying why, and the record waits in memory and beside the file; once the
// file is back, the try again saves the record with the bests it holds.
TEST(Faults, AScoreFileBrieflyOfAnotherKindTakesTheWaitingRecordOnceItIsBack) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string cause;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& f) { fs::create_directory(f); },
       "ファイルではなくフォルダーです。"},
      {"a pipe", MakeFifo, "ファイルではなく名前付きパイプです。"},
      {"a link loop", MakeLinkLoop, "シンボリックリンクが循環しています。"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    LoadedMainWindow main([](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", kOldScores); });
    const fs::path file = main.directory() / "SCORE.TXT";
    const fs::path away = main.directory() / "away";
    fs::rename(file, away);
    test.make(file);
    PlayToTheResult(*main.form);
    ASSERT_EQ(main.boxes.size(), 1u);
    EXPECT_EQ(main.boxes[0].prompt,
              kSaveFailed + "読み込めないファイルは上書きしません。\r\n" + test.cause);
    EXPECT_EQ(main.form->HiScore, kNewBestTable);
    EXPECT_EQ(TitleOf(main), kUnsavedTitle);
    main.form->scoreSaveRetry().elapse();
    EXPECT_TRUE(main.form->scoreSaveRetry().pending()) << "given up";

    fs::remove(file);
    WriteFile(away, " 5 \r\n 6 \r\n 300 \r\n");  // another copy's record meanwhile
    fs::rename(away, file);
    main.form->scoreSaveRetry().elapse();
    EXPECT_EQ(ReadFile(file), " 198 \r\n 6 \r\n 300 \r\n");
    EXPECT_EQ(main.form->HiScore, (HiScoreTable{198, 6, 300}));
    EXPECT_EQ(TitleOf(main), kTitle);
    EXPECT_EQ(NamesIn(main.directory()).count("SCORE.TXT"), 1u);
    for (const fs::path& name : NamesIn(main.directory()))
      EXPECT_EQ(name.string().find("unsaved"), std::string::npos) << name << " left beside";
  }
}

// A file that is not a whole table when it is read again before a score is
// compared (emptied, cut to its first line, a 2 GiB sparse file of zeros) is
// no news: the bests held stay, a score below them is no record, and the
// next record's save writes the other bests with it.
TEST(Faults, AScoreFileDamagedWhileTheGameRunsLowersNoBest) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"emptied", [](const fs::path& f) { WriteFile(f, ""); }},
      {"cut to its first line", [](const fs::path& f) { fs::resize_file(f, 7); }},
      {"a 2 GiB sparse file",
       [](const fs::path& f) {
         fs::resize_file(f, 0);
         fs::resize_file(f, std::uintmax_t{2} << 30);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    LoadedMainWindow main(
        [](const fs::path& dir) { WriteFile(dir / "SCORE.TXT", " 150 \r\n 600 \r\n 700 \r\n"); });
    const fs::path file = main.directory() / "SCORE.TXT";
    test.damage(file);
    PlayToTheResult(*main.form);
    EXPECT_EQ(main.form->Label1.Caption(), "Score= 198 | Hiscore!!");
    EXPECT_EQ(ReadFile(file), " 198 \r\n 600 \r\n 700 \r\n");
    for (int i = 0; i < 6; ++i) main.form->Timer1.tick();

    test.damage(file);
    main.form->mnuGameStart_Click();
    for (int i = 0; i < 4 + 20; ++i) main.form->Timer1.tick();
    main.form->Main_MouseDown(forms::LeftButton, 0, 36, 40);
    main.form->Main_MouseMove(0, 0, 201, 40);
    for (int i = 0; i < 3; ++i) main.form->Timer1.tick();
    ASSERT_LT(main.form->Score, 198);
    EXPECT_EQ(main.form->Label1.Caption().find("Hiscore!!"), std::string::npos)
        << main.form->Label1.Caption();
    EXPECT_EQ(main.form->HiScore, (HiScoreTable{198, 600, 700}));
    EXPECT_TRUE(main.boxes.empty());
  }
}
