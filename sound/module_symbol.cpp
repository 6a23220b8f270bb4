/*
 * Opens a shared module and looks up one symbol, reporting failure as text.
 */
#include "sound/module_symbol.h"

#include <dlfcn.h>

namespace sound {

void* OpenModuleSymbol(const std::filesystem::path& file, const char* name, std::string& failure) {
  // RTLD_NOW makes unresolved functions fail here, not at their first call.
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    failure = dlerror();
    return nullptr;
  }
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) {
    failure = file.string() + " cannot be used: it has no " + name;
    dlclose(module);
  }
  return symbol;
}

}  // namespace sound
