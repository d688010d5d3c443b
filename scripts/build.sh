#!/usr/bin/env bash
# Configures and builds tlx into BUILD_DIR (default: build) with TLX_JOBS parallel jobs (default: one per
# core). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$dir" -j"${TLX_JOBS:-$(nproc)}"
