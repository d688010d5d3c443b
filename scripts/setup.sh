#!/usr/bin/env bash
# Installs the Debian packages that building and testing tlx need, when they are missing.
set -euo pipefail
need=()
for pkg in g++ cmake make pkg-config libncurses-dev libgtest-dev libpng-dev zlib1g-dev libchafa-dev libcli11-dev console-setup-linux tmux ncurses-term \
    libcairo2-dev fonts-dejavu-core poppler-utils cups cups-client printer-driver-cups-pdf \
    xterm xvfb x11-apps xdotool mlterm kitty clang libclang-rt-14-dev dpkg-dev file lintian man-db libsdl2-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
