#!/usr/bin/env bash
# Makes the Debian package (scripts/package.sh) and checks it from outside, as a person who installs it
# would meet it: its file list and fields, the programs unpacked into a throwaway root (dpkg -x) and
# run from there (--version, headless sessions on a data directory found by each of its rules), the man
# pages read by man without a warning, the bash completion giving tlx_csv's subcommands, the same files
# from `cmake --install --prefix`, and lintian with no error.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build-package}
deb=$(BUILD_DIR="$dir" bash scripts/package.sh | tail -1)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }
echo "check_package: $deb"

programs=(tlx)
for f in tools/*.cpp; do programs+=("$(basename "$f" .cpp)"); done
version=$(sed -n 's/^project(tlx VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ $(basename "$deb") == "tlx_${version}_$(dpkg --print-architecture).deb" ]] || fail "the package is named $(basename "$deb")"

# The file list: every program, its man page and completion, the documents; nothing outside /usr.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$tmp/files"
expected=(/usr/share/doc/tlx/README.md /usr/share/doc/tlx/copyright /usr/share/doc/tlx/changelog.gz
  /usr/share/doc/tlx/docs/architecture.md)
for p in "${programs[@]}"; do
  expected+=("/usr/bin/$p" "/usr/share/man/man1/$p.1.gz" "/usr/share/bash-completion/completions/$p")
done
for f in "${expected[@]}"; do grep -qx "$f" "$tmp/files" || fail "the package has no $f"; done
grep -v '^/usr' "$tmp/files" | grep -vx '/\?\.\?' && fail "the package has files outside /usr"
fields=$(dpkg-deb -f "$deb" Depends Recommends Suggests Maintainer Version)
for want in console-setup-linux fonts-dejavu-core libcairo2 libpng16-16 "Recommends: libsdl2-2.0-0" libchafa0 "Suggests: cups-client" "Version: $version"; do
  grep -q -- "$want" <<<"$fields" || fail "the package's fields lack $want: $fields"
done

# The programs from a throwaway root.
root="$tmp/root"
dpkg -x "$deb" "$root"
export PATH="$root/usr/bin:$PATH"
for p in "${programs[@]}"; do
  [[ $(command -v "$p") == "$root/usr/bin/$p" ]] || fail "$p is not run from the unpacked package"
  [[ $("$p" --version) == "$p $version" ]] || fail "$p --version says $("$p" --version)"
done

# A headless session on the data directory each rule finds (the run locks the directory it works on).
home="$tmp/home"
mkdir -p "$home" "$tmp/empty" "$tmp/cwd"
run() {  # run CWD VARIABLES... -- COMMAND...: in CWD with only the variables given of the data home's
  local cwd=$1
  shift
  local vars=()
  while [[ $1 != -- ]]; do vars+=("$1"); shift; done
  shift
  (cd "$cwd" && env -u TLX_DIR -u XDG_DATA_HOME HOME="$home" "${vars[@]}" "$@")
}
session() {  # session WHAT DIR CWD VARIABLES...: a session that generates every share's signals, in DIR
  local what=$1 data=$2 cwd=$3
  shift 3
  rm -f "$data/tlx.lock" "$data/SIG1.T"
  run "$cwd" "$@" -- tlx --keys 'x<F4><F9>Y1<Enter>Y<F1>' >"$tmp/screen" || fail "$what: tlx failed"
  [[ -e $data/tlx.lock && -s $data/SIG1.T ]] || fail "$what: the session did not run on $data"
  grep -q "Program Terminated" "$tmp/screen" || fail "$what: the session did not end at F1: $(cat "$tmp/screen")"
  echo "check_package: $what: a session on $data"
}
run "$tmp/empty" -- tlx 2>"$tmp/none" && fail "tlx without a data directory ran"
grep -q "no data directory found" "$tmp/none" && grep -q "tlx --new-system" "$tmp/none" || fail "no hint: $(cat "$tmp/none")"
run "$tmp/empty" -- tlx_demo --shares 6 --periods 30 >/dev/null  # the default: ~/.local/share/tlx
session "the default directory" "$home/.local/share/tlx" "$tmp/empty"
run "$tmp/empty" XDG_DATA_HOME="$tmp/xdg" -- tlx_demo --shares 6 --periods 30 >/dev/null
session "XDG_DATA_HOME" "$tmp/xdg/tlx" "$tmp/empty" XDG_DATA_HOME="$tmp/xdg"
tlx_demo "$tmp/cwd" --shares 6 --periods 30 >/dev/null
session "the working directory" "$tmp/cwd" "$tmp/cwd" XDG_DATA_HOME="$tmp/xdg"
run "$tmp/empty" TLX_DIR="$tmp/env" -- tlx_demo --shares 6 --periods 30 >/dev/null
session "TLX_DIR" "$tmp/env" "$tmp/cwd" TLX_DIR="$tmp/env"
tlx_demo --dir "$tmp/given" --shares 6 --periods 30 >/dev/null
rm -f "$tmp/given/tlx.lock"
run "$tmp/cwd" TLX_DIR="$tmp/env" -- tlx --dir "$tmp/given" --keys 'x<F1>' >/dev/null
[[ -e $tmp/given/tlx.lock ]] || fail "--dir did not win over TLX_DIR"
echo "check_package: --dir before TLX_DIR"

# The man pages, as installed.
for p in "${programs[@]}"; do
  warnings=$(LC_ALL=C man --warnings -l "$root/usr/share/man/man1/$p.1.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man $p: $warnings"
  LC_ALL=C man -l "$root/usr/share/man/man1/$p.1.gz" 2>/dev/null | grep -q "^NAME" || fail "man $p shows no page"
done
echo "check_package: man pages read without warnings"

# The completion, loaded in bash as bash-completion loads it (the file of the command's name).
words=$(bash -c 'source "$1"; COMP_WORDS=(tlx_csv ""); COMP_CWORD=1; _tlx_complete; echo "${COMPREPLY[*]}"' _ \
  "$root/usr/share/bash-completion/completions/tlx_csv")
[[ $words == "export import split units undo" ]] || fail "completion of tlx_csv gives: $words"
echo "check_package: completion of tlx_csv gives $words"

# cmake --install with a prefix installs the same files.
cmake --install "$dir" --prefix "$tmp/prefix" >/dev/null
(cd "$tmp/prefix" && find . -type f | sed 's|^\.|/usr|' | sort) >"$tmp/installed"
grep -v '/$' "$tmp/files" | while read -r f; do [[ -d $root$f ]] || echo "$f"; done | sort >"$tmp/packaged"
diff "$tmp/packaged" "$tmp/installed" || fail "cmake --install --prefix installs other files than the package holds"
echo "check_package: cmake --install --prefix installs the package's files"

# lintian: no error (its warnings and notes are listed).
lintian --pedantic --display-info "$deb" 2>&1 | grep -v "running with root privileges" || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports an error"
echo "check_package: lintian reports no error"
