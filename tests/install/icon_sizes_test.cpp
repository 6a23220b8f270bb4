/*
 * Compares the icon files of other sizes with the 32 by 32 icon. Sizes that are whole multiples
 * must repeat it pixel for pixel; for the others only the colours and the share of clear pixels
 * are checked. Images are converted to ARGB32 first, so that their pixel values can be compared.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QSet>
#include <QString>

namespace {

// Side 64 reads from the folder 64x64. An image that cannot be loaded has size 0 by 0 and fails
// the callers' size checks.
QImage IconOfSide(int side) {
  return QImage(
      QStringLiteral(TESSAVOND_ENLARGED_ICONS "/%1x%1/" TESSAVOND_APP_ID ".png").arg(side));
}

class EnlargedIcon : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EnlargedIcon, IsTheIconWithEveryPixelASquare) {
  const int factor = GetParam();
  const QImage icon = QImage(TESSAVOND_ICON).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  const QImage enlarged = IconOfSide(32 * factor).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(enlarged.size(), icon.size() * factor);
  int differing = 0;
  for (int y = 0; y < enlarged.height(); ++y) {
    for (int x = 0; x < enlarged.width(); ++x) {
      // With factor 4, columns 8 to 11 all map to the icon's column 2.
      if (enlarged.pixel(x, y) != icon.pixel(x / factor, y / factor)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(EachSize, EnlargedIcon, ::testing::Values(2, 4, 8));

namespace {

class DrawnIcon : public ::testing::TestWithParam<int> {};

}  // namespace

// Drawn at its own side, not resampled: no colour but the icon's own, some
// pixels clear and most of them not.
TEST_P(DrawnIcon, HasTheIconsColoursOnly) {
  const int side = GetParam();
  const QImage icon = QImage(TESSAVOND_ICON).convertToFormat(QImage::Format_ARGB32);
  QSet<QRgb> colours;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) colours.insert(icon.pixel(x, y));
  }
  const QImage drawn = IconOfSide(side).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(drawn.size(), QSize(side, side));
  int foreign = 0;
  int clear = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // The value includes alpha, so a blended or half-clear edge pixel is foreign too unless the
      // icon itself has it.
      if (!colours.contains(drawn.pixel(x, y))) ++foreign;
      if (qAlpha(drawn.pixel(x, y)) == 0) ++clear;
    }
  }
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(clear, 0);
  EXPECT_LT(clear, side * side);
}

INSTANTIATE_TEST_SUITE_P(EachSize, DrawnIcon, ::testing::Values(16, 48));
