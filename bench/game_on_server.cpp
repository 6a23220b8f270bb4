/*
 * Prepares a run of the game under another user: the folder is filled and handed over before its
 * command is built, and the environment is merged, then filtered.
 */
#include "game_on_server.h"

#include <filesystem>

#include "measured_process.h"

namespace fs = std::filesystem;

std::vector<std::string> GameCommand(const std::string& game, const TemporaryFolder& folder,
                                     const UnprivilegedRun& user) {
  const fs::path program = folder.path() / fs::path(game).filename();
  // Throws if the file is already there, so each call needs a folder without these files.
  fs::copy(game, program);
  for (const fs::path module : {TESSAVOND_SDL_CUES, TESSAVOND_PULSE_CUES})
    fs::copy(module, folder.path() / module.filename());
  for (const auto& entry : fs::directory_iterator(TESSAVOND_DATA_DIR))
    fs::copy(entry.path(), folder.path() / entry.path().filename());
  user.giveAway(folder.path());
  return user.command({program.string()});
}

std::vector<std::string> GameEnvironment(const std::string& display, const SoundServer& sound,
                                         const UnprivilegedRun& user) {
  std::vector<std::string> set = sound.clientEnvironment();
  set.insert(set.end(), {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});
  std::vector<std::string> environment = EnvironmentWith(set);
  // Filtering after the merge drops both variables whether inherited or set by the sound server;
  // rfind at 0 matches only a leading name, so MY_SDL_AUDIODRIVER=x stays.
  std::erase_if(environment, [](const std::string& variable) {
    return variable.rfind("SDL_AUDIODRIVER=", 0) == 0 || variable.rfind("WAYLAND_DISPLAY=", 0) == 0;
  });
  return user.environment(environment);
}
