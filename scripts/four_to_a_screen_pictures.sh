#!/usr/bin/env bash
# Makes the pictures of docs/four-to-a-screen/: a four-to-a-screen page of shares and one of sectors, and
# the point-and-figure chart of a share and of a sector, drawn by tlx itself from a key script with
# {png FILE}. Run it after a build; it makes its own demonstration system in a temporary folder (seed 1,
# signals for every share). The clock is fixed, so the walks do not wait.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build}
out=docs/four-to-a-screen
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$dir/tlx_demo" "$tmp/T" >/dev/null
"$dir/tlx" --dir "$tmp/T" --keys 'x<F4><F9>Y1<Enter>Y<F1>' >/dev/null
mkdir -p "$out"
p() { echo "{png $out/$1.png}"; }
# All shares over fifty weeks, natural axes: frozen at the fourth graph, then Q. All sectors over a
# hundred weeks on log/linear axes: frozen at the eighth graph (the first poll passes), then Q.
keys="x<F10><F4>F<Enter>{poll}x$(p shares-natural)Q"
keys+="<F10><F7>H<Enter>{poll}x$(p sectors-first-page-log)y{poll}x$(p sectors-fifth-graph-log)Q"
# The point-and-figure chart of share 5 (second graph menu F6, a hundred weeks) and of sector 62.
keys+="<F10><F2>5<Enter><F8><F6><Enter>$(p point-figure-share5)xx"
keys+="<F10><F3>62<Enter>PH<Enter>$(p point-figure-sector62)x"
keys+="<F1>"
"$dir/tlx" --dir "$tmp/T" --date 2026-12-18 --keys "$keys" >/dev/null
ls "$out"
