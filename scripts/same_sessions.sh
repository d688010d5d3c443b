#!/usr/bin/env bash
# Shows that a change of the code changes nothing a person or a file can see: builds OLD_REV and NEW_REV
# (default: the working tree, uncommitted changes included), makes the same demonstration systems for
# each, runs the same headless sessions of every routine (scripts/sessions/*.keys) and the same tool runs
# (tlx_csv, tlx_inspect, tlx_report) on copies of them, and compares what each left, old against new:
# the screens, the printer spool, prints/ (the text copies byte for byte, the PDFs by their text and by
# their bytes), every data file, TBAK and the PNG pictures. Exit status 0 only when all are the same.
#
#   scripts/same_sessions.sh OLD_REV [NEW_REV]
#
# Work goes to $SAME_SESSIONS_DIR (default /tmp/tlx-same-sessions): src/ and build/ per revision (a
# commit's build is kept and reused), runs/old and runs/new. TLX_JOBS parallel build jobs (default 4).
# For a refactor: it builds twice, so it is not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/same_sessions.sh OLD_REV [NEW_REV]   (NEW_REV default: the working tree)" >&2
  exit 2
fi
work=${SAME_SESSIONS_DIR:-/tmp/tlx-same-sessions}
jobs=${TLX_JOBS:-4}
sessions_dir=$repo/scripts/sessions
mkdir -p "$work"

# Everything the programs could take from the environment is fixed, so two runs of one revision agree.
export TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 PAGER=cat LINES=25 COLUMNS=80
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share
unset TLX_DIR TLX_GRAPHICS TLX_PRINT_COMMAND TLX_FRONT_END DISPLAY WAYLAND_DISPLAY
for v in $(env | sed -n 's/^\(TLX_DRIVE_[A-Za-z]*\)=.*/\1/p'); do unset "$v"; done
mkdir -p "$HOME"
# The session clock: the Tuesday after the demonstration systems' last period.
readonly kEnd=2026-12-18 kDate=2026-12-22 kTime=09:30:00

# Source of a revision into $work/src/NAME ("worktree": the files of the working tree git knows of or
# would add; a commit: git archive), then a Release build of the programs the sessions use.
build_rev() {
  local rev=$1 name=$2 src=$work/src/$2 bld=$work/build/$2
  if [ "$rev" = worktree ]; then
    # The files copied to a fresh folder, then into src where they differ, as new files (unchanged files
    # keep their times, so the build after is incremental, and a changed one is always built again:
    # a copy that kept its time could be older than the object built from its earlier text); files the
    # tree no longer has are removed from src.
    local fresh=$work/src/.fresh f
    rm -rf "$fresh"
    mkdir -p "$fresh" "$src"
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf - | tar -x -C "$fresh"
    (cd "$fresh" && find . -type f -print0) | while IFS= read -r -d '' f; do
      cmp -s "$fresh/$f" "$src/$f" || { mkdir -p "$(dirname "$src/$f")" && cp "$fresh/$f" "$src/$f"; }
    done
    (cd "$src" && find . -type f -print0) | while IFS= read -r -d '' f; do
      [ -e "$fresh/$f" ] || rm -f "$src/$f"
    done
    rm -rf "$fresh"
  elif [ ! -e "$src/CMakeLists.txt" ]; then
    mkdir -p "$src"
    git archive "$rev" | tar -x -C "$src"
  fi
  echo "building $name ($rev) in $bld" >&2
  cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release -DTLX_BUILD_BENCH=OFF >"$work/$name.configure.log" 2>&1 ||
    { cat "$work/$name.configure.log" >&2; return 1; }
  cmake --build "$bld" -j"$jobs" --target tlx tlx_demo tlx_csv tlx_inspect tlx_report >"$work/$name.build.log" 2>&1 ||
    { tail -40 "$work/$name.build.log" >&2; return 1; }
}

# One headless session: KEYS on a copy of SYSTEM in OUT/T, run in OUT (its {png} pictures land there,
# F8's TBAK beside T, drive A is OUT/A when the script names a disk).
run_session() {
  local bin=$1 systems=$2 keys=$3 out=$4
  local system disk
  system=$(sed -n 's/^# system: *//p' "$keys" | head -1)
  disk=$(sed -n 's/^# disk: *//p' "$keys" | head -1)
  mkdir -p "$out"
  cp -a "$systems/$system" "$out/T"
  local -a env=()
  if [ -n "$disk" ]; then
    cp -a "$systems/disk" "$out/$disk"
    env=("TLX_DRIVE_$disk=$out/$disk")
  fi
  local status=0
  (cd "$out" && env "${env[@]}" timeout 120 "$bin/tlx" --dir T --date "$kDate" --time "$kTime" \
      --script "$keys" --screen-out screens.txt --printer printer.prn >stdout.txt 2>stderr.txt) || status=$?
  echo "$status" >"$out/exit-status"
}

# The demonstration systems of one build in SYSTEMS: weekly (40 shares), daily, full size, and a data
# disk of four shares; each but the disk with its signal history compiled (F4, All Indices, defaults).
make_systems() {
  local bin=$1 systems=$2
  mkdir -p "$systems"
  "$bin/tlx_demo" "$systems/weekly" --seed 5 --shares 12 --periods 80 --end "$kEnd" >/dev/null
  "$bin/tlx_demo" "$systems/daily" --daily --seed 7 --shares 8 --periods 300 --end "$kEnd" >/dev/null
  "$bin/tlx_demo" "$systems/full" --full --seed 3 --end "$kEnd" >/dev/null
  "$bin/tlx_demo" "$systems/disk" --seed 9 --shares 4 --periods 80 --end "$kEnd" >/dev/null
  local s
  for s in weekly daily full; do
    "$bin/tlx" --dir "$systems/$s" --date "$kDate" --time "$kTime" --keys 'x<F4><F9>Y1<Enter>Y<F1>' \
      --screen-out "$systems/$s.signals-screens.txt" --printer "$systems/$s.signals-printer.prn" >/dev/null
  done
}

# The tools on copies of the systems: every tlx_csv command (export, import, split, units, undo),
# tlx_inspect of every file and a record, tlx_report signals with its CSV, trades and PDF (as text).
run_tools() {
  local bin=$1 systems=$2 out=$3
  mkdir -p "$out"
  cp -a "$systems/weekly" "$out/W"
  cp -a "$systems/daily" "$out/D"
  local n=0
  t() {  # t NAME COMMAND...: runs a tool, its output and exit status kept under NAME
    n=$((n + 1))
    local name
    name=$(printf '%02d-%s' "$n" "$1")
    shift
    local status=0
    (cd "$out" && "$@" >"$name.out" 2>"$name.err") || status=$?
    echo "$status" >"$out/$name.status"
  }
  t export-prices "$bin/tlx_csv" export prices W -o prices.csv
  t export-prices-range "$bin/tlx_csv" export prices W --from 60 --to 80 --shares 2-5 -o prices-range.csv
  t export-sectors "$bin/tlx_csv" export sectors W -o sectors.csv
  t export-signals "$bin/tlx_csv" export signals W --share 3 -o signals-3.csv
  t export-catalogue "$bin/tlx_csv" export catalogue W -o catalogue.csv
  t export-portfolio "$bin/tlx_csv" export portfolio W -o portfolio.csv
  t export-daily "$bin/tlx_csv" export prices D -o daily.csv
  # A new period for every share: the last row of the export moved on a week, each price up 1 %.
  awk -F, '{ sub(/\r$/, "") } NR == 1 { print $0 "\r"; next } { last = $0 } END {
      n = split(last, f, ","); line = (f[1] + 1) ",25/12/26,2026-12-25"
      for (i = 4; i <= n; i++) line = line "," (f[i] == "" ? "" : sprintf("%.1f", f[i] * 1.01))
      print line "\r" }' "$out/prices.csv" >"$out/prices-next.csv"
  t import-dry "$bin/tlx_csv" import prices W prices-next.csv --dry-run
  t import-prices "$bin/tlx_csv" import prices W prices-next.csv --signals
  printf 'Date,Open,High,Low,Close,Adj Close,Volume\r\n2026-12-04,100,102,99,101,101,1000\r\n2026-12-11,101,104,100,103,103,1200\r\n2026-12-18,103,105,102,104,104,900\r\n' >"$out/share.csv"
  t import-share "$bin/tlx_csv" import share W share.csv --code 9876 --name "NEW IMPORT" --sector 22
  t split-dry "$bin/tlx_csv" split W --share 4 --date 2026-11-06 --ratio 2:1 --dry-run
  t split "$bin/tlx_csv" split W --share 4 --date 2026-11-06 --ratio 2:1
  t units-show "$bin/tlx_csv" units W
  t units-move "$bin/tlx_csv" units W --share 6
  t undo-list "$bin/tlx_csv" undo W --list
  t undo "$bin/tlx_csv" undo W
  t refused "$bin/tlx_csv" import prices W no-such-file.csv
  local f
  for f in PARAM.T date.T DB.T DBSEC.T NAM.T SNAM.T SIG1.T SIG8.T UNITS.T; do
    t "inspect-$f" "$bin/tlx_inspect" W "$f" --from 70
  done
  t inspect-share "$bin/tlx_inspect" D DB.T --share 2 --from 250
  t inspect-record "$bin/tlx_inspect" W SIG1.T --record 3
  t report "$bin/tlx_report" signals W
  t report-files "$bin/tlx_report" signals W --horizons 4,13 --shares 2-12 --include-index --cost 0.5 \
    --csv report.csv --trades trades.csv --pdf report.pdf --png report-png --quiet
  t report-daily "$bin/tlx_report" signals D --share 3 --enter "Strong Buy" --leave 15
  pdftotext -layout "$out/report.pdf" "$out/report.pdf.txt"
  # tlx_csv stamps its undo copies with the wall clock (it takes no --date): the stamps in the folder
  # names and in what undo says are replaced by STAMP, so that two runs can agree; all else is compared.
  local d
  for d in "$out"/W/undo/[0-9]*-[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9]-*; do
    [ -d "$d" ] || continue
    mv "$d" "$(echo "$d" | sed -E 's|/([0-9]+)-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-([^/]*)$|/\1-STAMP-\2|')"
  done
  sed -i -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/STAMP/g' "$out"/*-undo*.out "$out"/*-undo*.err
}

# Everything one revision shows: the systems, the sessions, the tools.
run_all() {
  local bin=$1 out=$2
  rm -rf "$out"
  mkdir -p "$out/sessions"
  make_systems "$bin" "$out/systems"
  local keys name
  for keys in "$sessions_dir"/*.keys; do
    name=$(basename "$keys" .keys)
    echo "  session $name" >&2
    run_session "$bin" "$out/systems" "$keys" "$out/sessions/$name"
  done
  echo "  tools" >&2
  run_tools "$bin" "$out/systems" "$out/tools"
  # Every PDF also as its text, which is what a reader of it sees.
  while IFS= read -r -d '' pdf; do
    [ -e "$pdf.txt" ] || pdftotext -layout "$pdf" "$pdf.txt"
  done < <(find "$out" -name '*.pdf' -print0)
}

old=$1
new=${2:-worktree}
old_id=$(git rev-parse --short=12 "$old^{commit}")
if [ "$new" = worktree ]; then new_id=worktree; else new_id=$(git rev-parse --short=12 "$new^{commit}"); fi
if [ "$old_id" = "$new_id" ]; then
  # One build run twice: the check that the runs themselves are deterministic.
  build_rev "$old_id" "$old_id"
else
  build_rev "$old_id" "$old_id" &
  old_pid=$!
  build_rev "$new_id" "$new_id" &
  new_pid=$!
  wait "$old_pid"
  wait "$new_pid"
fi
# Both run in the same folder (paths show on screens and in TBAK/ORIGIN.TXT), moved aside after.
rm -rf "$work/runs"
mkdir -p "$work/runs"
echo "running old ($old_id)" >&2
run_all "$work/build/$old_id" "$work/runs/run"
mv "$work/runs/run" "$work/runs/old"
echo "running new ($new_id)" >&2
run_all "$work/build/$new_id" "$work/runs/run"
mv "$work/runs/run" "$work/runs/new"

# The comparison, file by file.
cd "$work/runs"
compared=0
differ=0
pdf_dates=0
# cairo stamps each PDF with the wall clock's time (/CreationDate); it is set aside, every other byte of
# the PDF compared.
pdf_without_date() { LC_ALL=C sed -E 's|/CreationDate \(D:[0-9]+Z?\)|/CreationDate ()|' "$1"; }
report=$work/differences.txt
: >"$report"
sessions=$(ls old/sessions | wc -l)
while IFS= read -r f; do
  compared=$((compared + 1))
  if [ ! -e "old/$f" ] || [ ! -e "new/$f" ]; then
    differ=$((differ + 1))
    echo "ONLY IN $([ -e "old/$f" ] && echo old || echo new): $f" >>"$report"
    continue
  fi
  cmp -s "old/$f" "new/$f" && continue
  if [[ $f == *.pdf ]] && cmp -s <(pdf_without_date "old/$f") <(pdf_without_date "new/$f"); then
    pdf_dates=$((pdf_dates + 1))
    continue
  fi
  differ=$((differ + 1))
  {
    echo "DIFFERS: $f"
    echo "  $(cmp "old/$f" "new/$f" 2>&1 | head -1 || true)"
    if grep -Iq . "old/$f" 2>/dev/null || [ ! -s "old/$f" ]; then
      diff "old/$f" "new/$f" | head -20 | sed 's/^/  /' || true
    else
      cmp -l "old/$f" "new/$f" 2>/dev/null | head -8 | sed 's/^/  byte (octal old new): /' || true
    fi
  } >>"$report"
done < <( (cd old && find . -type f; cd ../new && find . -type f) | sed 's|^\./||' | sort -u)

echo "same_sessions: old $old_id, new $new_id"
echo "  sessions run: $sessions key-script sessions and $(ls old/tools/*.status | wc -l) tool runs, each on both"
echo "  files compared: $compared (screens, printer spools, prints/, data files, TBAK, PNGs, tool outputs;"
echo "    $pdf_dates PDFs differed only in their /CreationDate, which is the wall clock's)"
if [ "$differ" -eq 0 ]; then
  echo "  differences: none"
  exit 0
fi
echo "  differences: $differ file(s); the first ones:"
head -60 "$report" | sed 's/^/    /'
echo "  all of them: $report"
exit 1
