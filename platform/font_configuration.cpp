#include "platform/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

#include "platform/startup_trace.h"

namespace platform {

// FcInit keeps the configuration for the process; Qt's font database then
// finds it loaded. A failure leaves it to Qt to try again and report. Where
// no thread is to be had (ulimit -v, ulimit -u), it is loaded here.
FontConfigurationLoad::FontConfigurationLoad() {
  try {
    thread_ = std::jthread([] {
      FcInit();
      MarkStartUp("font configuration loaded (own thread)");
    });
  } catch (const std::system_error&) {
    FcInit();
  }
}

void FontConfigurationLoad::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
