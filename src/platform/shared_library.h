// Shared libraries loaded at run time (dlopen), for what only some runs need: the dynamic linker
// then loads at every start only what every run uses. Each user keeps a table of the functions it
// calls, made with the two macros below:
//
//   #define MY_FUNCTIONS(F) F(lib_open) F(lib_close)
//   struct Lib { MY_FUNCTIONS(TLX_LIBRARY_POINTER) };
//   platform::SharedLibrary lib("libfoo.so.1");
//   Lib table;
//   if (lib.Loaded() MY_FUNCTIONS(TLX_LIBRARY_RESOLVE)) ... every function was found ...
//
// A library once loaded stays loaded for the rest of the process.
#pragma once

#include <string>

namespace tlx::platform {

class SharedLibrary {
 public:
  // Loads the library (RTLD_NOW | RTLD_LOCAL); Loaded() is false, and Problem() says why, when it
  // cannot be loaded.
  explicit SharedLibrary(const char* soname);

  bool Loaded() const { return handle_ != nullptr; }
  // Why the library could not be loaded, or the first function it lacks; empty when neither.
  const std::string& Problem() const { return problem_; }

  // Sets `into` to the library's function `name`; false, with Problem() saying so, when it has none.
  template <typename Function>
  bool Resolve(const char* name, Function& into) {
    into = reinterpret_cast<Function>(Symbol(name));
    return into != nullptr;
  }

 private:
  void* Symbol(const char* name);

  std::string soname_;
  void* handle_ = nullptr;
  std::string problem_;
};

}  // namespace tlx::platform

// A table's pointer to the library's function `name`, of its own type.
#define TLX_LIBRARY_POINTER(name) decltype(&::name) name = nullptr;
// `&& lib.Resolve(...)` for the function `name` of a table named `table` from a SharedLibrary `lib`.
#define TLX_LIBRARY_RESOLVE(name) &&lib.Resolve(#name, table.name)
