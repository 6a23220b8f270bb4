#pragma once

#include <thread>

namespace platform {

// Loads the system's font configuration (fontconfig's files and caches) on
// a thread of its own while the caller starts Qt and builds its first
// window. Qt would load it on the main thread when the first window is
// shown: about 10 ms here, with nothing else to do meanwhile. Started before
// QApplication, the load slows QApplication by a few milliseconds but is
// done by the time the window is shown, which started after it did not.
class FontConfigurationLoad {
 public:
  FontConfigurationLoad();

  // Blocks until the configuration is in place; the destructor does too.
  void wait();

 private:
  std::jthread thread_;
};

}  // namespace platform
