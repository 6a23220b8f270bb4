#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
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

// -- OK under the player's settings ---------------------------------------------

// Relative luminance and contrast as the accessibility guidelines define them.
double Luminance(const QColor& colour) {
  auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double first = Luminance(a), second = Luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The settings a player may have, and the window put back as it was after.
class AboutButtonUnderSettings : public AboutWindow {
 protected:
  void TearDown() override {
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
  }
  // The button as shown, without its focus rectangle.
  QImage button() {
    QWidget* widget = main_.form->About->Command1.widget();
    widget->clearFocus();
    return widget->grab().toImage();
  }

 private:
  const QPalette palette_ = QApplication::palette();
  const QFont font_ = QApplication::font();
};

struct PlayerPalette {
  const char* name;
  QColor window, windowText, button, buttonText;
};

void PrintTo(const PlayerPalette& palette, std::ostream* out) { *out << palette.name; }

class AboutButtonUnderPalette : public AboutButtonUnderSettings,
                                public ::testing::WithParamInterface<PlayerPalette> {};

// The face keeps its light green; the letters on it stay readable (at least
// 4.5:1), whatever text colour the player's palette gives buttons.
TEST_P(AboutButtonUnderPalette, KeepsItsFaceAndReadableLetters) {
  const PlayerPalette& colours = GetParam();
  QPalette palette;
  palette.setColor(QPalette::Window, colours.window);
  palette.setColor(QPalette::WindowText, colours.windowText);
  palette.setColor(QPalette::Button, colours.button);
  palette.setColor(QPalette::ButtonText, colours.buttonText);
  QApplication::setPalette(palette);
  open();
  const QImage shown = button();
  const QColor face(128, 255, 128);
  EXPECT_EQ(shown.pixelColor(40, 4), face);
  double best = 1;
  for (int y = 4; y < 21; ++y) {
    for (int x = 4; x < 77; ++x) best = std::max(best, Contrast(shown.pixelColor(x, y), face));
  }
  EXPECT_GE(best, 4.5) << "the letters on the face";
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, AboutButtonUnderPalette,
    ::testing::Values(
        PlayerPalette{"Light", QColor(239, 239, 239), Qt::black, QColor(239, 239, 239), Qt::black},
        PlayerPalette{"Dark", QColor(49, 54, 59), QColor(239, 240, 241), QColor(49, 54, 59),
                      QColor(239, 240, 241)},
        PlayerPalette{"HighContrastWhiteOnBlack", Qt::black, Qt::white, Qt::black, Qt::white},
        PlayerPalette{"HighContrastYellowOnBlack", Qt::black, Qt::yellow, Qt::black, Qt::yellow}),
    [](const ::testing::TestParamInfo<PlayerPalette>& info) { return info.param.name; });

class AboutButtonUnderFont : public AboutButtonUnderSettings,
                             public ::testing::WithParamInterface<double> {};

// A large desktop font: the box keeps its size, the letters fit inside its
// raised edges with a row of face to spare, and they stay centred.
TEST_P(AboutButtonUnderFont, FitsItsLettersInItsBox) {
  QFont large = QApplication::font();
  large.setPointSizeF(GetParam());
  QApplication::setFont(large);
  open();
  QWidget* widget = main_.form->About->Command1.widget();
  EXPECT_EQ(widget->size(), QSize(81, 25));
  const QImage shown = button();
  const QColor face(128, 255, 128);
  int top = shown.height(), bottom = -1, left = shown.width(), right = -1;
  // Inside the raised edges: a light row and column at the top left, a dark
  // one at the bottom right, 80 by 24 pixels in all.
  for (int y = 1; y < 23; ++y) {
    for (int x = 1; x < 79; ++x) {
      if (Contrast(shown.pixelColor(x, y), face) < 2) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(bottom, 0) << "no letters";
  EXPECT_GE(top, 2) << "the letters reach the top edge";
  EXPECT_LE(bottom, 21) << "the letters reach the bottom edge";
  EXPECT_LE(std::abs((top + bottom) - 23), 2) << "not centred: rows " << top << " to " << bottom;
  EXPECT_LE(std::abs((left + right) - 79), 2) << "not centred: columns " << left << " to " << right;
}

INSTANTIATE_TEST_SUITE_P(Points, AboutButtonUnderFont, ::testing::Values(20.0, 28.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param)) + "Points";
                         });

}  // namespace
