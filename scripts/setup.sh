#!/usr/bin/env bash
# Installs the Debian packages that the build, the game and the tests need.
# Safe to run again: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml2-dev libpugixml-dev  # only references the XML benchmark measures against
  clang libclang-rt-dev lld
  clang-format-14  # the house style's version (scripts/check-format.sh)
  libsdl2-dev libx11-dev libfreetype-dev fonts-dejavu-core
  libpng-dev
  xvfb x11-apps x11-utils imagemagick xdotool openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
