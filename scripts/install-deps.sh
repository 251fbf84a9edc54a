#!/usr/bin/env bash
# Installs the Debian packages Quillory needs to build, run and test, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  libfontconfig-dev libfreetype-dev fontconfig fonts-dejavu-core fonts-noto-core fonts-noto-color-emoji
  libharfbuzz-dev
  xvfb xauth poppler-utils libglib2.0-bin python3-minimal desktop-file-utils gdb
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
