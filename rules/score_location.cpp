/*
 * Picks the score file's path from the given facts by path arithmetic alone; nothing here touches
 * the disk, so the folder may not exist yet.
 */
#include "rules/score_location.h"

namespace rules {

namespace {

std::filesystem::path PlayerDataFolder(const ScorePlaces& places) {
  // An empty path is not absolute, so an unset dataHome falls through to home.
  if (places.dataHome.is_absolute()) return places.dataHome / "tessavond";
  if (places.home.is_absolute()) return places.home / ".local" / "share" / "tessavond";
  return {};
}

}  // namespace

std::filesystem::path ChooseScoreFile(const ScorePlaces& places) {
  if (places.besideProgramWritable && !places.systemInstall) {
    return places.programDirectory / "SCORE.TXT";
  }
  const std::filesystem::path folder = PlayerDataFolder(places);
  // Joining the name to an empty folder would give a relative path, "SCORE.TXT" in the working
  // folder.
  return folder.empty() ? folder : folder / "SCORE.TXT";
}

}  // namespace rules
