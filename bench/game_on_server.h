#pragma once

#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"
#include "tests/unit/test_support.h"
#include "tests/xvfb/sound_server.h"

// The real game, playing through a private sound server as a player's does.

// The game copied into `folder` with its modules and data, which `user` may
// write; the command that runs it as `user`.
std::vector<std::string> GameCommand(const std::string& game, const TemporaryFolder& folder,
                                     const UnprivilegedRun& user);

// This process's environment with the display and the sound server's, and
// no audio driver chosen for SDL: the game plays as it would a player's.
std::vector<std::string> GameEnvironment(const std::string& display, const SoundServer& sound,
                                         const UnprivilegedRun& user);
