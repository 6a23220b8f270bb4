#include <gtest/gtest.h>
#include <QApplication>

// The offscreen platform with two screens: a double-density one and a
// standard one beside it, so that a window can also change its ratio. The
// platform is chosen here, not taken from outside, since every test depends
// on these screens.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSAVOND_HIDPI_SCREENS);
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
