// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/component_registration.h"

#include <dlfcn.h>

namespace quillet {

int RegisterComponent(const std::string& libraryPath) {
  void* library = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return 0;
  using RegisterEntry = long (*)();
  auto entry = reinterpret_cast<RegisterEntry>(::dlsym(library, kRegisterEntryName));
  if (entry == nullptr || entry() < 0) {
    ::dlclose(library);
    return 0;
  }
  return 1;
}

}  // namespace quillet
