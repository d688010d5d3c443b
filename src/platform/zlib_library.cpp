#include "platform/zlib_library.h"

#include <dlfcn.h>

#include <optional>

namespace tlx::platform {
namespace {

std::optional<ZlibLibrary> Load() {
  void* lib = ::dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) return std::nullopt;
  ZlibLibrary z;
  bool whole = true;
#define TLX_ZLIB_RESOLVE(name)                                          \
  z.name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name));    \
  whole = whole && z.name != nullptr;
  TLX_ZLIB_FUNCTIONS(TLX_ZLIB_RESOLVE)
#undef TLX_ZLIB_RESOLVE
  if (!whole) return std::nullopt;
  return z;
}

}  // namespace

const ZlibLibrary* ZlibLibrary::Get() {
  static const std::optional<ZlibLibrary> zlib = Load();
  return zlib ? &*zlib : nullptr;
}

}  // namespace tlx::platform
