#!/usr/bin/env bash
# Tries tlx out on a demonstration system: installs what the build needs, builds, makes demo/ in the
# repository with its signal history (once; delete it for a fresh one), and starts tlx on it. Extra
# arguments go to tlx_demo when demo/ is made, e.g. scripts/demo.sh --daily --seed 7.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
dir=${BUILD_DIR:-build}
if [ ! -e demo/PARAM.T ]; then
  "$dir/tlx_demo" demo "$@"
  # Compile the signal history of every share, as a user would with F4, All Indices, the default
  # parameters, first period 1 and all shares.
  "$dir/tlx" --dir demo --keys 'x<F4><F9>Y1<Enter>Y<F1>' >/dev/null
  echo "Signals computed for every share of the demonstration system."
fi
exec "$dir/tlx" --dir demo
