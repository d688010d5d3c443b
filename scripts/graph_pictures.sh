#!/usr/bin/env bash
# Makes the pictures of docs/graphs/ and docs/four-to-a-screen/: every graph of one share (and a sector)
# of the demonstration system, and the four-to-a-screen walks, drawn by tlx itself from key scripts with
# {png FILE}. Run it after a build; it makes its own demonstration system in a temporary folder (seed 1,
# signals for every share).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build}
out=docs/graphs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$dir/tlx_demo" "$tmp/T" >/dev/null
"$dir/tlx" --dir "$tmp/T" --keys 'x<F4><F9>Y1<Enter>Y<F1>' >/dev/null
mkdir -p "$out"
p() { echo "{png $out/$1.png}"; }
# Share 5 over fifty weeks: the seven graphs of the first menu (each after the hard-copy question),
# the cursor walked back on the first, F10 to semi-log; the split screen; the second menu's graphs.
keys="x<F10><F2>5<Enter>"
keys+="<F1>F<Enter>$(p type1-moving-averages)<Left><Left><Left><Left><Left><Left>$(p type1-cursor)<F10>$(p type1-semi-log)x"
keys+="<F2><Enter>$(p type2-ftse-sector)x"
keys+="<F3><Enter>$(p type3-channel)x"
keys+="<F4><Enter>$(p type4-weighted)x"
keys+="<F5><Enter>$(p type5-rsi)x"
keys+="<F6><Enter>$(p type6-tmi)x"
keys+="<F7><Enter>$(p type7-combined)x"
keys+="<F9><Enter>$(p type9-split)x"
keys+="<F8><F1><Enter>$(p type11-relative-beta)x"
keys+="<F8><F2><Enter>$(p type12-barrier)<Left><Left><Left>$(p type12-cursor)x"
keys+="<F8><F3><Enter>$(p type13-title-only)x"
keys+="<F8><F5><Enter>$(p type15-coppock)x"
keys+="<F8><F6><Enter>$(p type16-point-figure)x"
# A hundred weeks (F6 made the last read a hundred-period one; F10 asks for another share).
keys+="<F10>7<Enter>$(p type16-share7)x"
keys+="x"
# The same graph as a hard copy (mode 2, black and white); a sector's line graph.
keys+="<F10><F2>5<Enter><F1>Hh$(p type1-hard-copy-mode2)xx"
keys+="<F10><F3>69<Enter>LH<Enter>$(p sector-line)x"
keys+="<F1>"
"$dir/tlx" --dir "$tmp/T" --keys "$keys" >/dev/null
ls "$out"

# docs/four-to-a-screen/: all shares over fifty weeks, natural axes, frozen at the fourth graph, then Q;
# all sectors over a hundred weeks on log/linear axes, frozen at the fourth graph and again at the fifth
# (which has taken the upper left quarter), then Q; the point-and-figure chart of sector 62. The clock is
# fixed, so the walks do not wait.
out=docs/four-to-a-screen
mkdir -p "$out"
keys="x<F10><F4>F<Enter>{poll}x$(p shares-natural)Q"
keys+="<F10><F7>H<Enter>{poll}x$(p sectors-first-page-log)y{poll}x$(p sectors-fifth-graph-log)Q"
keys+="<F10><F3>62<Enter>PH<Enter>$(p point-figure-sector62)x"
keys+="<F1>"
"$dir/tlx" --dir "$tmp/T" --date 2026-12-18 --keys "$keys" >/dev/null
ls "$out"
