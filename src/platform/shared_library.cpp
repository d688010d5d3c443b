#include "platform/shared_library.h"

#include <dlfcn.h>

namespace tlx::platform {

SharedLibrary::SharedLibrary(const char* soname) : soname_(soname) {
  handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = ::dlerror();
    problem_ = why != nullptr ? why : soname_ + ": cannot be loaded";
  }
}

void* SharedLibrary::Symbol(const char* name) {
  void* symbol = handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
  if (symbol == nullptr && problem_.empty()) problem_ = soname_ + " has no " + name;
  return symbol;
}

}  // namespace tlx::platform
