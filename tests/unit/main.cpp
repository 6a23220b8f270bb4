#include <gtest/gtest.h>
#include <QApplication>

// One application object for the whole suite: the widgets under test are
// real ones, on the offscreen platform unless QT_QPA_PLATFORM names another
// (listing the tests at build time needs a platform too).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
