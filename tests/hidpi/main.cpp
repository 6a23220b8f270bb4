#include <gtest/gtest.h>
#include <QApplication>

// The offscreen platform with two screens: a double-density one and a
// standard one beside it, so that a window can also change its ratio. The
// platform is chosen here, not taken from outside, since every test depends
// on these screens. The ratio is Qt's own scale factor of each screen, as on
// X11: from Qt 6.6 a window on the offscreen platform no longer takes its
// screen's ratio.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSAVOND_HIDPI_SCREENS);
  qputenv("QT_SCREEN_SCALE_FACTORS", "dense=2;standard=1");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
