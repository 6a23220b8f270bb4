#include "platform/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include "platform/startup_trace.h"

namespace platform {

// FcInit keeps the configuration for the process; Qt's font database then
// finds it loaded. A failure leaves it to Qt to try again and report.
FontConfigurationLoad::FontConfigurationLoad()
    : thread_([] {
        FcInit();
        MarkStartUp("font configuration loaded (own thread)");
      }) {}

void FontConfigurationLoad::wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
