#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (into TLX_FUZZ_BUILD_DIR, default build-fuzz) and runs each
# for SECONDS seconds (default 60; CI runs them for 10). Usage: scripts/fuzz.sh [SECONDS] [TARGET ...]
# Each run starts from the seed inputs in fuzz/seeds/TARGET (when present) and keeps what it finds
# in that directory's corpus/TARGET; a crash leaves its input in its artifacts/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
dir=${TLX_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="${TLX_FUZZ_CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTLX_FUZZ=ON -DTLX_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j"${TLX_JOBS:-$(nproc)}" --target fuzz_targets
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
mkdir -p "$dir/artifacts"
status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$t" ] && seeds=("fuzz/seeds/$t")
  echo "fuzz: $t for ${seconds}s"
  if ! "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$dir/artifacts/$t-" "$corpus" "${seeds[@]}" >"$dir/$t.log" 2>&1; then
    tail -40 "$dir/$t.log"
    echo "fuzz: $t found a fault (input in $dir/artifacts)"
    status=1
  else
    grep -E '^Done [0-9]+ runs' "$dir/$t.log" | tail -1 || true
  fi
done
exit $status
