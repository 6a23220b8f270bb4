#include "tools/scenario/shipped_data.h"

void CopyShippedData(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(TESSAVOND_DATA_DIR)) {
    fs::copy(entry.path(), directory / entry.path().filename(),
             fs::copy_options::overwrite_existing);
  }
}
