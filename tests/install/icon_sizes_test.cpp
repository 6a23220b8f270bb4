#include <gtest/gtest.h>
#include <QImage>
#include <QString>

namespace {

QImage EnlargedIconOfSide(int side) {
  return QImage(
      QStringLiteral(TESSAVOND_ENLARGED_ICONS "/%1x%1/" TESSAVOND_APP_ID ".png").arg(side));
}

class EnlargedIcon : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(EnlargedIcon, IsTheIconWithEveryPixelASquare) {
  const int factor = GetParam();
  const QImage icon = QImage(TESSAVOND_ICON).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(icon.size(), QSize(32, 32));
  const QImage enlarged = EnlargedIconOfSide(32 * factor).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(enlarged.size(), icon.size() * factor);
  int differing = 0;
  for (int y = 0; y < enlarged.height(); ++y) {
    for (int x = 0; x < enlarged.width(); ++x) {
      if (enlarged.pixel(x, y) != icon.pixel(x / factor, y / factor)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(EachSize, EnlargedIcon, ::testing::Values(2, 4, 8));
