/*
 * Checks the main window on a screen with two device pixels to a logical one. The fixture moves
 * the window to the screen named dense; the drawing tests then grab it or the board as an image
 * and compare single device pixels with colours expected at board coordinates. Curves and text
 * have no such exact pixels, so there the tests look for detail finer than an enlarged picture
 * could hold. The last test moves the window to a standard screen and back.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <fstream>
#include <iterator>
#include <vector>

#include "forms/cursor_image.h"
#include "forms/program.h"
#include "tests/unit/test_support.h"

namespace {

constexpr int kRatio = 2;
const QColor kBoardBack(192, 192, 255);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

// The board's device pixels, frame included: board pixel x covers the device
// columns kRatio * (1 + x) up to kRatio * (1 + x) + kRatio - 1.
int Device(int boardPixel, int perPixel = kRatio) { return perPixel * (1 + boardPixel); }

QImage BoardPicture(const LoadedMainWindow& main) {
  return main.form->Main.widget()->grab().toImage();
}

void MoveTo(QWidget* window, const char* screenName) {
  for (QScreen* screen : QApplication::screens()) {
    if (screen->name() != screenName) continue;
    window->windowHandle()->setScreen(screen);
    window->move(screen->geometry().topLeft() + QPoint(100, 100));
    // The change of screen is handled before returning, so the ratio a caller reads next is the
    // new one.
    QApplication::processEvents();
    return;
  }
  FAIL() << "no screen " << screenName;
}

// A picture drawn at kRatio 1 and enlarged has every aligned square of
// kRatio x kRatio device pixels in one colour; one drawn at full resolution
// has edges that run through such squares.
bool DrawnAtFullResolution(const QImage& image, const QRect& area) {
  // The area must start at even coordinates: from an odd one the squares would straddle two
  // enlarged pixels, and a merely enlarged picture would pass. Device() gives even ones at kRatio.
  for (int y = area.top(); y + 1 <= area.bottom(); y += kRatio) {
    for (int x = area.left(); x + 1 <= area.right(); x += kRatio) {
      const QRgb corner = image.pixel(x, y);
      if (image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner ||
          image.pixel(x + 1, y + 1) != corner) {
        return true;
      }
    }
  }
  return false;
}

// Boxes are measured from the window's corner, so unlike Device() this adds no pixel for a frame.
QRect DeviceArea(const forms::Box& box) {
  return {kRatio * box.left, kRatio * box.top, kRatio * box.width, kRatio * box.height};
}

class HighDpi : public ::testing::Test {
 protected:
  void SetUp() override {
    MoveTo(main_.form->Me.client()->window(), "dense");
    // The expected positions are worked out with kRatio, so at any other density the test ends
    // before its body.
    ASSERT_EQ(main_.form->Main.widget()->devicePixelRatioF(), kRatio);
  }

  void startCutting() {
    main_.form->mnuGameStart_Click();
    for (int i = 0; i < 4; ++i) main_.form->Timer1.tick();
  }

  LoadedMainWindow main_;
};

}  // namespace

TEST_F(HighDpi, KeepsTheLayoutInLogicalPixels) {
  const QWidget* client = main_.form->Me.client();
  EXPECT_EQ(client->size(), QSize(324, 275));
  // The board's 273 by 89 hold 271 by 87 drawn pixels and a frame of one pixel on each side.
  EXPECT_EQ(main_.form->Main.widget()->geometry(), QRect(24, 112, 273, 89));
  EXPECT_EQ(main_.picture().size(), QSize(324 * kRatio, 275 * kRatio));
}

TEST_F(HighDpi, GridLinesCoverWholeDevicePixelsOfTheirBoardPixel) {
  const QImage board = BoardPicture(main_);
  const int row = Device(84);
  // Lines with the bare board on both sides: the start line lies next to the
  // line at 30, the frame next to those at 0 and 270.
  for (int x = 60; x <= 240; x += 30) {
    // At x = 60 the line covers device columns 122 and 123, between bare ones at 121 and 124.
    EXPECT_EQ(board.pixelColor(Device(x) - 1, row), kBoardBack) << "left of the grid line at " << x;
    EXPECT_EQ(board.pixelColor(Device(x), row), kWhite) << "grid line at " << x;
    EXPECT_EQ(board.pixelColor(Device(x) + 1, row), kWhite) << "grid line at " << x;
    EXPECT_EQ(board.pixelColor(Device(x) + 2, row), kBoardBack)
        << "right of the grid line at " << x;
  }
}

TEST_F(HighDpi, ACutMarkIsTwoDevicePixelsWideFromTheDevicePixelUnderThePress) {
  startCutting();
  // Twice (1 + 100.4) is 202.8, so the mark begins at device column 202 and covers 203 too.
  main_.form->Main_MouseDown(forms::LeftButton, 0, 100.4, 20);
  QImage board = BoardPicture(main_);
  const int row = Device(20);
  EXPECT_EQ(board.pixelColor(Device(100) - 1, row), kBoardBack);
  EXPECT_EQ(board.pixelColor(Device(100), row), kRed);
  EXPECT_EQ(board.pixelColor(Device(100) + 1, row), kRed);
  EXPECT_EQ(board.pixelColor(Device(100) + 2, row), kBoardBack);

  // A press between two board pixels: the mark starts at its half.
  main_.form->Main_MouseDown(forms::LeftButton, 0, 110.5, 20);
  board = BoardPicture(main_);
  // Twice (1 + 110.5) is 223, one column past Device(110), so columns 223 and 224 are red.
  EXPECT_EQ(board.pixelColor(Device(110), row), kBoardBack);
  EXPECT_EQ(board.pixelColor(Device(110) + 1, row), kRed);
  EXPECT_EQ(board.pixelColor(Device(110) + 2, row), kRed);
  EXPECT_EQ(board.pixelColor(Device(110) + 3, row), kBoardBack);
  // The first mark must still be there after the second press; its ends are read at device rows 18
  // and 161.
  EXPECT_NE(board.pixelColor(Device(100), Device(8) - 1), kRed) << "marks run from y = 8";
  EXPECT_EQ(board.pixelColor(Device(100), Device(8)), kRed);
  EXPECT_EQ(board.pixelColor(Device(100), Device(80) - 1), kRed);
  EXPECT_NE(board.pixelColor(Device(100), Device(80)), kRed) << "to y = 80, which is not drawn";
}

TEST_F(HighDpi, ShapeBordersCoverTheirBoardPixelAndCurvesAreSmooth) {
  // The onion's bar: a bordered rectangle from (40, 40) to (208, 48), opaque inside.
  const QImage onion = BoardPicture(main_);
  const int middle = Device(44);
  // The right border at 208 covers device columns 418 and 419; the bar is white up to 417 and the
  // bare board begins at 420.
  EXPECT_EQ(onion.pixelColor(Device(208) - 1, middle), kWhite);
  EXPECT_EQ(onion.pixelColor(Device(208), middle), kBlack);
  EXPECT_EQ(onion.pixelColor(Device(208) + 1, middle), kBlack);
  EXPECT_EQ(onion.pixelColor(Device(208) + 2, middle), kBoardBack);
  EXPECT_EQ(onion.pixelColor(Device(100), Device(40) - 1), kBoardBack);
  EXPECT_EQ(onion.pixelColor(Device(100), Device(40)), kBlack);
  EXPECT_EQ(onion.pixelColor(Device(100), Device(40) + 1), kBlack);
  EXPECT_EQ(onion.pixelColor(Device(100), Device(40) + 2), kWhite);

  main_.form->mnuObjectSelect_Click(2);  // the pepper, all ovals
  const QImage pepper = BoardPicture(main_);
  // An oval's edge drawn at full resolution cuts through some of the squares, so a single mixed
  // one is enough.
  EXPECT_TRUE(DrawnAtFullResolution(pepper, QRect(Device(8), Device(8), 2 * 130, 2 * 73)));
}

TEST_F(HighDpi, LabelsAreDrawnAtFullResolution) {
  const QImage window = main_.picture();
  EXPECT_TRUE(DrawnAtFullResolution(window, DeviceArea({8, 35, 313, 57}))) << "the large title";
  EXPECT_TRUE(DrawnAtFullResolution(window, DeviceArea({32, 7, 97, 33}))) << "the small title";
}

TEST_F(HighDpi, KnifeCursorIsEnlargedPixelForPixelAndKeepsItsHotSpot) {
  // The file is decoded afresh to give the expected picture and hot spot, so the cursor is not
  // compared with itself.
  std::ifstream in(forms::ProgramFile("包丁1.cur"), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const auto file = forms::DecodeCursorFile(bytes);
  ASSERT_TRUE(file);

  const QCursor cursor = main_.form->Main.widget()->cursor();
  ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), file->hotSpot) << "in logical pixels";
  const QPixmap pixmap = cursor.pixmap();
  // Twice the pixels at ratio 2 leave the cursor at its file's size in logical pixels.
  EXPECT_EQ(pixmap.devicePixelRatio(), kRatio);
  ASSERT_EQ(pixmap.size(), file->image.size() * kRatio);
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Integer division sends device pixels 6 and 7 to the file's pixel 3.
      if (image.pixel(x, y) != file->image.pixel(x / kRatio, y / kRatio)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(HighDpi, MovingToAScreenOfAnotherDensityKeepsTheBoardAndItsSharpness) {
  QWidget* window = main_.form->Me.client()->window();
  QWidget* board = main_.form->Main.widget();

  MoveTo(window, "standard");
  ASSERT_EQ(board->devicePixelRatioF(), 1);
  // At ratio 1 the grid line at 90 is read at column 91; back on the dense screen it covers 182
  // and 183.
  EXPECT_EQ(BoardPicture(main_).pixelColor(Device(90, 1), Device(84, 1)), kWhite) << "grid kept";
  EXPECT_EQ(board->cursor().pixmap().devicePixelRatio(), 1);

  MoveTo(window, "dense");
  ASSERT_EQ(board->devicePixelRatioF(), kRatio);
  QImage picture = BoardPicture(main_);
  EXPECT_EQ(picture.pixelColor(Device(90), Device(84)), kWhite) << "grid kept";
  EXPECT_EQ(picture.pixelColor(Device(90) + 1, Device(84)), kWhite) << "grid kept";
  EXPECT_EQ(board->cursor().pixmap().devicePixelRatio(), kRatio);

  // What is drawn from now on is drawn at the new density.
  main_.form->Main.Line(150, 0, 190, 87, forms::Color::Rgb(0, 0, 0));
  picture = BoardPicture(main_);
  EXPECT_TRUE(DrawnAtFullResolution(picture, QRect(Device(110), Device(0), 2 * 40, 2 * 87)));
}
