#include <QApplication>
#include <gtest/gtest.h>

// One application object for the whole suite: the widgets under test are
// real ones, on whichever platform QT_QPA_PLATFORM names (offscreen in CI).
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
