#!/usr/bin/env bash
# Makes the example pictures of the README with the program itself: a demo system with its signals,
# then a key script that goes to the moving-averages graph of share 2 (F10, F2, 2, F1, fifty weeks)
# and writes the screen as a PNG: once in the system's graph mode 9, once with a hard copy asked
# for, which draws the graph in mode 2.
#   bash docs/pictures.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
"$build/tlx_demo" "$demo/T" --end 2026-12-18 >/dev/null
# The signals of every share first (F4, compile all, default parameters), so the averages are on file.
"$build/tlx" --dir "$demo/T" --date 2026-12-22 --keys 'x<F4><F9>Y1<Enter>Y' >/dev/null
"$build/tlx" --dir "$demo/T" --date 2026-12-22 --keys 'x<F10><F2>2<Enter><F1>F<Enter>{png docs/graph-mode9.png}' >/dev/null
"$build/tlx" --dir "$demo/T" --date 2026-12-22 --keys 'x<F10><F2>2<Enter><F1>FH{png docs/graph-mode2.png}' >/dev/null
# The signal record's PDF of the same system, its page of bar charts as a picture.
"$build/tlx_report" signals "$demo/T" --quiet --pdf "$demo/record.pdf"
pdftoppm -r 72 -png -f 2 -l 2 -singlefile "$demo/record.pdf" docs/signal-record-bars
echo "docs/graph-mode9.png, docs/graph-mode2.png and docs/signal-record-bars.png written"
