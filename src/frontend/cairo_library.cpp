#include "frontend/cairo_library.h"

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
  platform::SharedLibrary lib("libcairo.so.2");
  CairoLibrary& table = l.library;
  if (!(lib.Loaded() TLX_CAIRO_FUNCTIONS(TLX_LIBRARY_RESOLVE))) {
    l.problem = "cannot load the cairo library for PDF files and charts: " + lib.Problem();
  }
  return l;
}

}  // namespace

const CairoLibrary& CairoLibrary::Get() {
  static const Loaded loaded = Load();
  if (!loaded.problem.empty()) throw std::runtime_error(loaded.problem);
  return loaded.library;
}

}  // namespace tlx::frontend
