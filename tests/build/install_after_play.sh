#!/usr/bin/env bash
# `cmake --install` of the release tree works right after scripts/play.sh:
# the targets that script builds make everything the install copies. A fresh
# tree configured as the release preset makes those targets in make's touch
# mode and is then installed.
#
# usage: install_after_play.sh SOURCE_DIR WORK_DIR CXX_COMPILER WITH_SDL
set -euo pipefail
source_dir=$1 work=$2 cxx=$3 sdl=$4

source "$(dirname "$0")/fresh_tree.sh"
# The targets of the script's build line: the words after --target up to
# the next option.
read -r -a targets < <(sed -n 's/^cmake --build .*--target \(\([^-][^ ]* *\)*\).*/\1/p' "$source_dir/scripts/play.sh")
[ "${#targets[@]}" -gt 0 ] || { echo "FAIL: no targets found in scripts/play.sh"; exit 1; }

fresh_tree "$source_dir" "$work" "$cxx" "$sdl" -DPELVORA_BUILD_TESTS=OFF -DPELVORA_BUILD_BENCHMARKS=ON
if ! make -C "$tree" -t "${targets[@]}" >"$work/make.log" 2>&1; then
  tail -n 5 "$work/make.log"
  echo "FAIL: ${targets[*]} did not build in a fresh tree"
  exit 1
fi
if ! cmake --install "$tree" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  tail -n 5 "$work/install.log"
  echo "FAIL: the install after building ${targets[*]} failed"
  exit 1
fi
echo "PASS: ${targets[*]} make all that is installed"
rm -rf "$work"
