#pragma once

#include "rules/platform_choice.h"

namespace forms {

// What decides the platform the program would start on, before the
// application object exists: the environment, the compositor's socket, and
// the names the installed platform plugins declare in their metadata (read
// without loading them, as Qt itself does).
rules::PlatformSetting CurrentPlatformSetting();

}  // namespace forms
