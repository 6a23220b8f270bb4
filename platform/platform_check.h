#pragma once

#include "rules/platform_choice.h"

namespace platform {

// What decides the platform the program would start on, before the
// application object exists: the environment, the compositor's socket, and
// the platform plugins in the folders Qt looks in.
rules::PlatformSetting CurrentPlatformSetting();

}  // namespace platform
