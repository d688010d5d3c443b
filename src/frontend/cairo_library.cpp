#include "frontend/cairo_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace tlx::frontend {
namespace {

struct Loaded {
  CairoLibrary library;
  std::string problem;
};

Loaded Load() {
  Loaded l;
  void* lib = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    l.problem = std::string("cannot load the cairo library for PDF files and charts: ") + ::dlerror();
    return l;
  }
#define TLX_CAIRO_RESOLVE(name)                                                         \
  l.library.name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name));            \
  if (l.library.name == nullptr && l.problem.empty()) l.problem = "the cairo library has no " #name;
  TLX_CAIRO_FUNCTIONS(TLX_CAIRO_RESOLVE)
#undef TLX_CAIRO_RESOLVE
  return l;
}

}  // namespace

const CairoLibrary& CairoLibrary::Get() {
  static const Loaded loaded = Load();
  if (!loaded.problem.empty()) throw std::runtime_error(loaded.problem);
  return loaded.library;
}

}  // namespace tlx::frontend
