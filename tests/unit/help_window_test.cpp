#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <functional>

#include "forms/observer.h"
#include "forms/program.h"
#include "platform/file_io.h"
#include "tests/unit/test_support.h"
#include "ui/frm_help_doc.h"

namespace {

using platform::FileFailure;
using platform::FileFailureText;

std::string ErrorText(FileFailure failure) { return "ERROR!!\r\n" + FileFailureText(failure); }

class HelpWindow : public ::testing::Test {
 protected:
  std::filesystem::path helpFile() const {
    return main_.directory() / forms::PathFromUtf8("Readme-ｒ.txt");
  }
  void writeHelpFile(std::string_view bytes) const {
    std::ofstream(helpFile(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ui::frmHelpDoc& open() {
    main_.form->mnuHelpDocument_Click();
    return *main_.form->HelpDoc;
  }
  QWidget* helpWindow() { return main_.form->HelpDoc->Me.window(); }

  // Without the shipped data: every test brings its own help file.
  LoadedMainWindow main_{[](const std::filesystem::path& dir) {
    std::filesystem::remove(dir / forms::PathFromUtf8("Readme-ｒ.txt"));
  }};
};

struct HelpFileCase {
  const char* what;
  std::string bytes;
  std::string boxText;
};

// How the text is decoded and split is the help text's own table
// (help_text_test.cpp); here the file's bytes must reach the box whole.
TEST_F(HelpWindow, ShowsEveryLineOfTheFileFollowedByCrLf) {
  const HelpFileCase cases[] = {
      {"empty", "", ""},
      {"two lines, no final ending", "one\r\ntwo", "one\r\ntwo\r\n"},
      {"LF only: one line", "one\ntwo\n", "one\ntwo\n\r\n"},
      {"CP932", "\x92\xB7\x94\x4B\r\n\x91\xE5\x8D\xAA", "長葱\r\n大根\r\n"},
  };
  for (const HelpFileCase& test : cases) {
    SCOPED_TRACE(test.what);
    writeHelpFile(test.bytes);
    EXPECT_EQ(open().Text1.Text(), test.boxText);
    helpWindow()->close();
    Settle();
  }
}

struct FailingFileCase {
  const char* what;
  std::function<void(const std::filesystem::path&)> make;
  FileFailure failure;
};

TEST_F(HelpWindow, ShowsTheCauseWhenTheFileCannotBeRead) {
  const FailingFileCase cases[] = {
      {"missing", [](const auto&) {}, FileFailure::NotFound},
      {"a directory", [](const auto& file) { std::filesystem::create_directory(file); },
       FileFailure::IsDirectory},
      // Reading the start of a process's own memory fails with an I/O error.
      {"a read error",
       [](const auto& file) { std::filesystem::create_symlink("/proc/self/mem", file); },
       FileFailure::ReadError},
  };
  for (const FailingFileCase& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove_all(helpFile());
    test.make(helpFile());
    ui::frmHelpDoc& help = open();
    EXPECT_EQ(help.Text1.Text(), ErrorText(test.failure));
    EXPECT_TRUE(help.Me.Visible()) << "the window opens all the same";
    helpWindow()->close();
    Settle();
    EXPECT_TRUE(main_.form->Me.Visible());
  }
}

// Root reads a file whatever its permissions: the test runs as nobody then.
TEST_F(HelpWindow, ShowsAccessDeniedForAFileItMayNotRead) {
  if (geteuid() == 0) {
    EXPECT_TRUE(RunThisTestAsUnprivilegedUser());
    return;
  }
  writeHelpFile("secret\r\n");
  std::filesystem::permissions(helpFile(), std::filesystem::perms::none);
  EXPECT_EQ(open().Text1.Text(), ErrorText(FileFailure::AccessDenied));
}

TEST(HelpDocText, KeepsTheWholeLinesReadBeforeAReadError) {
  struct Case {
    const char* bytes;
    const char* lines;
  };
  const Case cases[] = {
      {"", ""},
      {"part", ""},
      {"one\r\ntwo\r\nthr", "one\r\ntwo\r\n"},
      {"one\r", "one\r\n"},
      {"one\rtwo\r\n", "one\r\ntwo\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.bytes);
    EXPECT_EQ(ui::HelpDocText({test.bytes, FileFailure::ReadError}),
              test.lines + ErrorText(FileFailure::ReadError));
  }
}

// A file longer than any help file is shown up to the last whole line read:
// a character cut in two there would turn the whole text into another code.
TEST(HelpDocText, SaysWhenTheRestOfALongFileIsNotShown) {
  const std::string notShown = "（ファイルが大きすぎるため、ここから先は表示していません。）\r\n";
  platform::FileRead read{.bytes = "\xE3\x81\x82\r\n\xE3\x81", .cutShort = true};
  EXPECT_EQ(ui::HelpDocText(read), "あ\r\n" + notShown);
  read.bytes = "no line ends";
  EXPECT_EQ(ui::HelpDocText(read), notShown);
}

// 1 GiB, sparse: no line ends after the first, in the part that is read.
TEST_F(HelpWindow, ShowsAnEndlessFileUpToItsBound) {
  writeHelpFile("first\r\n");
  std::filesystem::resize_file(helpFile(), std::uintmax_t{1} << 30);
  EXPECT_EQ(open().Text1.Text(),
            "first\r\n（ファイルが大きすぎるため、ここから先は表示していません。）\r\n");
}

TEST_F(HelpWindow, OpensInPlaceOfTheMainWindowWithItsCue) {
  writeHelpFile("help\r\n");
  main_.cues.clear();
  ui::frmHelpDoc& help = open();
  EXPECT_EQ(main_.cues, std::vector<std::string>{"don"});
  EXPECT_TRUE(help.Me.Visible());
  EXPECT_FALSE(main_.form->Me.Visible());
}

TEST_F(HelpWindow, OpensByF1OnlyWhileNoGameRuns) {
  writeHelpFile("help\r\n");
  QWidget* mainWindow = main_.form->Me.window();
  mainWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow)) << "shortcut keys reach the active window";
  main_.form->mnuGameStart_Click();
  QTest::keyClick(mainWindow, Qt::Key_F1);
  EXPECT_EQ(main_.form->HelpDoc, nullptr) << "during a game";
  main_.form->Init();
  QTest::keyClick(mainWindow, Qt::Key_F1);
  ASSERT_NE(main_.form->HelpDoc, nullptr) << "once the game is over";
  EXPECT_TRUE(main_.form->HelpDoc->Me.Visible());
}

TEST_F(HelpWindow, IsLaidOutAsDesigned) {
  writeHelpFile("help\r\n");
  const QRect mainFrame = main_.form->Me.window()->frameGeometry();
  ui::frmHelpDoc& help = open();
  QWidget* window = helpWindow();
  EXPECT_EQ(window->windowTitle().toStdString(), "Help");
  EXPECT_EQ(help.Me.client()->size(), QSize(456, 271));
  // The frame's margins, unknown until the window exists, may shift it a little.
  EXPECT_LE((window->frameGeometry().center() - mainFrame.center()).manhattanLength(), 4)
      << "first shown centred on the main window";
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_NE(window->minimumSize(), window->maximumSize()) << "the user may resize it";

  const QFont font = help.Text1.widget()->font();
  EXPECT_EQ(font.family().toStdString(), "IPAGothic");
  EXPECT_DOUBLE_EQ(font.pointSizeF(), 13.5);
  EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());

  const QImage picture = help.Me.client()->grab().toImage();
  EXPECT_EQ(picture.pixelColor(453, 100), QApplication::palette().color(QPalette::Button))
      << "the window face shows in the strip right of the box";
}

TEST_F(HelpWindow, ScrollsALongLineSidewaysInsteadOfWrapping) {
  writeHelpFile(std::string(2000, 'x') + "\r\n");
  ui::frmHelpDoc& help = open();
  auto* edit = static_cast<QPlainTextEdit*>(help.Text1.widget());
  EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_GT(edit->horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(edit->isReadOnly());
}

// Reading, by eye or by a screen reader, and paging begin at the top, also
// in a text long enough to go into the box piece by piece.
TEST_F(HelpWindow, OpensWithTheCaretAtTheStartAndPagesDownOnePage) {
  std::string text;
  for (int line = 0; line < 5000; ++line) text += "line " + std::to_string(line) + "\r\n";
  writeHelpFile(text);
  auto* edit = static_cast<QPlainTextEdit*>(open().Text1.widget());
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->blockCount() > 5000; })) << "every piece in";
  EXPECT_EQ(edit->textCursor().position(), 0);
  EXPECT_EQ(edit->verticalScrollBar()->value(), 0);
  QTest::keyClick(edit, Qt::Key_PageDown);
  EXPECT_GT(edit->textCursor().blockNumber(), 0);
  EXPECT_LT(edit->textCursor().blockNumber(), 50) << "one page, not the end";
}

// The box is the outer size less 200 and 500 twips (13.33 and 33.33
// pixels), to the nearest pixel.
TEST_F(HelpWindow, FitsTheBoxToTheWindowsOuterSizeLeavingItWhenTooSmall) {
  writeHelpFile("help\r\n");
  ui::frmHelpDoc& help = open();
  QWidget* window = helpWindow();
  ASSERT_TRUE(help.Me.frameKnown());
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  EXPECT_EQ(help.Text1.box().width, 456 + frame.width() - 13) << "at first show";
  EXPECT_EQ(help.Text1.box().height, 271 + frame.height() - 33) << "at first show";

  struct Step {
    QSize outer;
    forms::Box box;
  };
  const Step steps[] = {
      {{600, 400}, {0, 0, 587, 367}},
      {{13, 400}, {0, 0, 587, 367}},  // 195 - 200 twips wide: unchanged
      {{14, 400}, {0, 0, 1, 367}},    // 10 twips: rounds to one pixel
      {{300, 33}, {0, 0, 1, 367}},    // 495 - 500 twips high: unchanged
      {{300, 34}, {0, 0, 287, 1}},
      {{456, 300}, {0, 0, 443, 267}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.outer.width() << " x " << step.outer.height());
    window->resize(step.outer - frame);
    Settle();
    ASSERT_EQ(window->frameGeometry().size(), step.outer) << "the window took the size";
    const forms::Box box = help.Text1.box();
    EXPECT_EQ(box.left, step.box.left);
    EXPECT_EQ(box.top, step.box.top);
    EXPECT_EQ(box.width, step.box.width);
    EXPECT_EQ(box.height, step.box.height);
  }
}

// Before a window system has framed the window its outer size is unknown:
// the layout's frame (4 pixels at the sides and the bottom, 23 at the top)
// leaves strips of 80 and 95 twips, 5 and 6 pixels to the nearest pixel.
TEST_F(HelpWindow, TakesTheLayoutsFrameWhileTheRealOneIsUnknown) {
  writeHelpFile("help\r\n");
  ui::frmHelpDoc help(main_.form->Me);
  ASSERT_FALSE(help.Me.frameKnown());
  help.Form_Resize();
  EXPECT_EQ(help.Text1.box().width, 456 - 5);
  EXPECT_EQ(help.Text1.box().height, 271 - 6);
}

TEST_F(HelpWindow, EveryWayOfClosingBringsBackTheMainWindowAndDestroysTheHelpWindow) {
  writeHelpFile("help\r\n");
  struct Way {
    const char* what;
    std::function<void(QWidget*)> close;
  };
  const Way ways[] = {
      {"the widget's close, as the close box does", [](QWidget* window) { window->close(); }},
      {"the platform's close request, as the close key makes it",
       [](QWidget* window) { window->windowHandle()->close(); }},
  };
  const auto windowsBefore = QApplication::topLevelWidgets().size();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    open();
    ASSERT_EQ(WindowsNamed("frmHelpDoc"), 1);
    way.close(helpWindow());
    EXPECT_TRUE(main_.form->Me.Visible());
    Settle();
    EXPECT_EQ(main_.form->HelpDoc, nullptr);
    EXPECT_EQ(WindowsNamed("frmHelpDoc"), 0);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(main_.form->Me.Visible());
  }
}

TEST_F(HelpWindow, ReadsTheFileAfreshAtEveryOpening) {
  writeHelpFile("first\r\n");
  EXPECT_EQ(open().Text1.Text(), "first\r\n");
  helpWindow()->close();
  Settle();
  EXPECT_EQ(open().Text1.Text(), "first\r\n") << "the text once, not twice";
  helpWindow()->close();
  Settle();
  writeHelpFile("second\r\n");
  EXPECT_EQ(open().Text1.Text(), "second\r\n");
}

class TextSetCounter final : public forms::Observer {
 public:
  void textSet(const forms::TextBox&) override { ++count; }
  int count = 0;
};

TEST_F(HelpWindow, SetsTheBoxTextOnceForTheWholeFile) {
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  writeHelpFile(bytes);
  TextSetCounter counter;
  forms::SetObserver(&counter);
  const std::string text = open().Text1.Text();
  forms::SetObserver(nullptr);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(text, bytes);
}

}  // namespace
