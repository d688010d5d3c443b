#!/usr/bin/env bash
# Builds tlx (Release) into BUILD_DIR (default build-package) and makes its Debian package there with
# CPack: tlx_VERSION_ARCH.deb, whose path it prints last. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build-package}
# Only the installed files are built (not the tests), with Debian's hardening flags.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DTLX_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" "$@" >/dev/null
cmake --build "$dir" -j"${TLX_JOBS:-$(nproc)}" --target tlx_install_files tlx $(
  for f in tools/*.cpp; do basename "$f" .cpp; done) >/dev/null
(cd "$dir" && cpack -G DEB >/dev/null 2>"cpack.log") || { cat "$dir/cpack.log" >&2; exit 1; }
deb=$(ls -t "$dir"/tlx_*.deb | head -1)
echo "$deb"
