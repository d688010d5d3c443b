#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build with warnings as errors, the Debian package made
# and checked (scripts/check_package.sh), then the same tests
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and again with ThreadSanitizer (for the
# threads of the signal generation), then each fuzz target for about 10 seconds (TLX_SKIP_SANITIZE=1
# and TLX_SKIP_FUZZ=1 skip those rounds; TLX_FUZZ_SECONDS sets the time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=build bash scripts/build.sh -DTLX_WERROR=ON
(cd build && ctest --output-on-failure -j"$(nproc)")
# The Debian package, built and checked from outside (TLX_SKIP_PACKAGE=1 skips it).
if [ "${TLX_SKIP_PACKAGE:-0}" != 1 ]; then
  bash scripts/check_package.sh
fi
if [ "${TLX_SKIP_SANITIZE:-0}" != 1 ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug bash scripts/build.sh -DTLX_WERROR=ON -DTLX_SANITIZE=ON -DTLX_BUILD_BENCH=OFF
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/../scripts/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j"$(nproc)")
  BUILD_DIR=build-tsan bash scripts/build.sh -DTLX_WERROR=ON -DTLX_SANITIZE_THREAD=ON -DTLX_BUILD_BENCH=OFF
  (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j"$(nproc)")
fi
if [ "${TLX_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh "${TLX_FUZZ_SECONDS:-10}"
fi
