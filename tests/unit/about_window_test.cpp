#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>

#include "forms/observer.h"
#include "tests/support/resident_memory.h"
#include "tests/unit/test_support.h"
#include "ui/frm_about.h"
#include "ui/title_label.h"

namespace {

const QColor kBackground(192, 255, 192);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kMagenta(255, 0, 255);
const QColor kBrightGreen(0, 255, 0);
const QColor kDarkGreen(0, 128, 0);

// The titles are found by their letters' exact colours: the antialiased edges
// are blends, so only the letters' cores count.

// Counts the windows the program shows and unloads, by name.
class WindowEvents final : public forms::Observer {
 public:
  WindowEvents() { forms::SetObserver(this); }
  ~WindowEvents() override { forms::SetObserver(nullptr); }
  void shown(const forms::Form& form) override { shows += form.Name() + " "; }
  void unloaded(const forms::Form& form) override { unloads += form.Name() + " "; }
  std::string shows, unloads;
};

class AboutWindow : public ::testing::Test {
 protected:
  ui::frmAbout& open() {
    main_.form->mnuHelpOther_Click();
    ui::frmAbout& about = *main_.form->About;
    about.Me.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(about.Me.window()));
    return about;
  }
  QImage picture() { return main_.form->About->Me.client()->grab().toImage(); }
  void pressOk() {
    QTest::mouseClick(main_.form->About->Command1.widget(), Qt::LeftButton);
    Settle();
  }
  void expectMainWindowBackAlone() {
    EXPECT_TRUE(main_.form->Me.Visible());
    EXPECT_EQ(main_.form->About, nullptr);
    EXPECT_EQ(WindowsNamed("frmAbout"), 0);
  }

  LoadedMainWindow main_;
};

TEST_F(AboutWindow, OpensInPlaceOfTheMainWindowWithItsCue) {
  main_.cues.clear();
  ui::frmAbout& about = open();
  EXPECT_EQ(main_.cues, std::vector<std::string>{"don"});
  EXPECT_TRUE(about.Me.Visible());
  EXPECT_FALSE(main_.form->Me.Visible());
  EXPECT_EQ(QApplication::focusWidget(), about.Command1.widget()) << "OK has the focus";
}

TEST_F(AboutWindow, IsAFixedWindowCentredOnTheScreen) {
  ui::frmAbout& about = open();
  QWidget* window = about.Me.window();
  EXPECT_EQ(window->windowTitle().toStdString(), "About");
  EXPECT_EQ(about.Me.client()->size(), QSize(312, 168));
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user must not resize it";
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((window->frameGeometry().center() - screenCentre).manhattanLength(), 2);
  EXPECT_EQ(about.Command1.widget()->geometry(), QRect(112, 128, 81, 25));
}

// Each title lies over a kYellow copy of itself, offset: kYellow shows only
// along the sides the copy is pushed to.
TEST_F(AboutWindow, ShowsEachTitleOverItsOffsetYellowCopy) {
  open();
  const QImage shown = picture();
  struct Title {
    const char* what;
    QRect area;
    QColor front;
    int dx, dy;
  };
  const Title titles[] = {
      {"the kRed small title, a rim 2 pixels above", QRect(24, 0, 97, 35), kRed, 0, -2},
      {"the kBlue large title, a shadow 3 right and 2 below", QRect(0, 32, 312, 59), kBlue, 3, 2},
  };
  for (const Title& title : titles) {
    SCOPED_TRACE(title.what);
    const ColorExtent copy = ExtentOf(shown, title.area, kYellow);
    const ColorExtent letters = ExtentOf(shown, title.area, title.front);
    ASSERT_GT(letters.pixels, 0);
    ASSERT_GT(copy.pixels, 0);
    EXPECT_LT(copy.pixels, letters.pixels) << "the coloured letters lie in front";
    if (title.dx == 0) {
      EXPECT_EQ(copy.left, letters.left);
    } else {
      EXPECT_EQ(copy.right, letters.right + title.dx);
    }
    if (title.dy < 0) {
      EXPECT_EQ(copy.top, letters.top + title.dy);
    } else {
      EXPECT_EQ(copy.bottom, letters.bottom + title.dy);
    }
  }
  EXPECT_EQ(shown.pixelColor(23, 10), kBackground) << "transparent back";
  const ColorExtent large = ExtentOf(shown, titles[1].area, kBlue);
  const int middle = (large.left + large.right) / 2;
  // The letters' side bearings differ a little; left alignment would be 100 off.
  EXPECT_LE(std::abs(middle - 313 / 2), 5) << "the large title centred in its label's box";
}

TEST_F(AboutWindow, ShowsTheMagentaCreditInItsBoxOnly) {
  // Where another face stands in, the credit takes another width.
  if (!QFontDatabase::families().contains(ui::kPGothic))
    GTEST_SKIP() << "skipped: the font " << ui::kPGothic << " is not installed";
  open();
  const QImage shown = picture();
  const QRect box(96, 80, 121, 33);
  EXPECT_GT(ExtentOf(shown, box, kMagenta).pixels, 0);
  EXPECT_EQ(ExtentOf(shown, shown.rect(), kMagenta).pixels, ExtentOf(shown, box, kMagenta).pixels);
  EXPECT_EQ(shown.pixelColor(95, 95), kBackground) << "transparent back";
  // On one line: the letters reach the box's right part, and nothing of a
  // wrapped second line shows at its bottom.
  const ColorExtent credit = ExtentOf(shown, box, kMagenta);
  EXPECT_GT(credit.right, 96 + 100) << "the whole credit on the first line";
  EXPECT_LT(credit.bottom, 80 + 28) << "no second line";
}

// The 2-pixel bright line covers rows 119 and 120; the dark line over it
// covers row 120, from x = 8 up to, not including, x = 304.
TEST_F(AboutWindow, ShowsABrightGreenRowAboveTheDarkGreenSeparator) {
  open();
  const QImage shown = picture();
  struct Row {
    int y;
    QColor color;
  };
  const Row rows[] = {
      {118, kBackground}, {119, kBrightGreen}, {120, kDarkGreen}, {121, kBackground}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    for (int x = 8; x < 304; ++x) ASSERT_EQ(shown.pixelColor(x, row.y), row.color) << x;
    EXPECT_EQ(shown.pixelColor(7, row.y), kBackground);
    EXPECT_EQ(shown.pixelColor(304, row.y), kBackground);
  }
}

TEST_F(AboutWindow, PaintsTheButtonFaceInItsOwnColour) {
  open();
  const QImage shown = picture();
  EXPECT_EQ(shown.pixelColor(112 + 2, 128 + 12), QColor(128, 255, 128));
  EXPECT_EQ(shown.pixelColor(112 + 78, 128 + 12), QColor(128, 255, 128));
  EXPECT_EQ(shown.pixelColor(111, 140), kBackground);
}

// OK, Enter and Space press the same button, and the scenarios show each of
// them and the close box; what only a test in process sees is that the
// window is gone, not merely hidden, whichever way closes it.
TEST_F(AboutWindow, ClosingTheWindowShowsTheMainWindowOnceAndDestroysTheAboutWindow) {
  struct Way {
    const char* what;
    std::function<void(ui::frmAbout&)> close;
  };
  const Way ways[] = {
      // A real close key cannot reach an offscreen window; closing the
      // widget is what the platform does for it and for the close box.
      {"the close box or the close key", [](ui::frmAbout& about) { about.Me.window()->close(); }},
      {"the platform's close request",
       [](ui::frmAbout& about) { about.Me.window()->windowHandle()->close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ui::frmAbout& about = open();
    WindowEvents events;
    way.close(about);
    Settle();
    EXPECT_EQ(events.shows, "Form1 ");
    EXPECT_EQ(events.unloads, "frmAbout ");
    expectMainWindowBackAlone();
  }
}

TEST_F(AboutWindow, EscapeLeavesTheWindowOpen) {
  ui::frmAbout& about = open();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  Settle();
  ASSERT_NE(main_.form->About, nullptr);
  EXPECT_TRUE(about.Me.Visible());
  EXPECT_FALSE(main_.form->Me.Visible());
}

TEST_F(AboutWindow, ASecondOpeningShowsTheSamePicture) {
  open();
  const QImage first = picture();
  pressOk();
  open();
  EXPECT_EQ(picture(), first);
}

TEST_F(AboutWindow, ManyOpeningsLeaveNoWindowAndNoMemoryBehind) {
  const int windowsBefore = static_cast<int>(QApplication::topLevelWidgets().size());
  const auto openAndClose = [this](int times) {
    for (int i = 0; i < times; ++i) {
      main_.form->mnuHelpOther_Click();
      pressOk();
    }
  };
  openAndClose(50);
  const long after50 = ResidentKiB();
  openAndClose(450);
  const long after500 = ResidentKiB();
  EXPECT_EQ(static_cast<int>(QApplication::topLevelWidgets().size()), windowsBefore);
  expectMainWindowBackAlone();
  // A window's picture alone is some 200 kB: 450 lost windows would show.
  EXPECT_LT(after500 - after50, 8L << 10);  // KiB
}

}  // namespace
