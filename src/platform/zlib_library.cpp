#include "platform/zlib_library.h"

#include <optional>

namespace tlx::platform {
namespace {

std::optional<ZlibLibrary> Load() {
  SharedLibrary lib("libz.so.1");
  ZlibLibrary table;
  if (lib.Loaded() TLX_ZLIB_FUNCTIONS(TLX_LIBRARY_RESOLVE)) return table;
  return std::nullopt;
}

}  // namespace

const ZlibLibrary* ZlibLibrary::Get() {
  static const std::optional<ZlibLibrary> zlib = Load();
  return zlib ? &*zlib : nullptr;
}

}  // namespace tlx::platform
