// zlib, loaded the first time it is needed (a console font read, a commit journal's check) rather
// than by the dynamic linker at every start of every program.
#pragma once

#include <zlib.h>

#include "platform/shared_library.h"

namespace tlx::platform {

struct ZlibLibrary {
#define TLX_ZLIB_FUNCTIONS(F) F(gzopen) F(gzread) F(gzclose) F(crc32)
  TLX_ZLIB_FUNCTIONS(TLX_LIBRARY_POINTER)

  // The library, loaded once; nothing when it (libz.so.1) or one of its functions cannot be had.
  static const ZlibLibrary* Get();
};

}  // namespace tlx::platform
