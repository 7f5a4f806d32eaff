#!/usr/bin/env bash
# Installs the Debian packages Kestrun needs to build, run and test, where missing.
# Works as root without a terminal (CI) or through sudo for a normal user.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config mold
  qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libhidapi-dev fonts-liberation
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox x11-utils poppler-utils libx11-dev
  libfuse3-dev fuse3 gdb desktop-file-utils libglib2.0-bin
  dbus-daemon libdbus-1-dev imagemagick tesseract-ocr tmux python3
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}" </dev/null
