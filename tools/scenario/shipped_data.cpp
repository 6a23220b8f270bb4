/*
 * Takes the folder from the environment when the variable is set, otherwise the compiled-in path,
 * and copies its entries one by one; filesystem errors surface as exceptions.
 */
#include "tools/scenario/shipped_data.h"

#include <cstdlib>

std::filesystem::path ShippedDataFolder() {
  const char* copy = std::getenv("TESSAVOND_TEST_DATA");
  return copy ? copy : TESSAVOND_DATA_DIR;
}

void CopyShippedData(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(ShippedDataFolder())) {
    fs::copy(entry.path(), directory / entry.path().filename(),
             fs::copy_options::overwrite_existing);
  }
}
