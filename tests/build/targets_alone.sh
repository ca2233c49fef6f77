#!/usr/bin/env bash
# Every target of a freshly configured tree builds on its own the first time,
# with Unix Makefiles. That generator knows the rule of a generated file only
# in the folder of the targets that use it, so a file made for one target and
# used by another is there in time only when the user depends on the target
# that makes it; otherwise the first build stops with "No rule to make
# target". In make's touch mode each target takes a fraction of a second; the
# files a target's walk made are removed before the next one.
#
# usage: targets_alone.sh SOURCE_DIR WORK_DIR CXX_COMPILER WITH_SDL
set -euo pipefail
source_dir=$1 work=$2 cxx=$3 sdl=$4

source "$(dirname "$0")/fresh_tree.sh"
# The benchmarks are configured too: some embed the game's resources.
fresh_tree "$source_dir" "$work" "$cxx" "$sdl" -DPELVORA_BUILD_BENCHMARKS=ON
cd "$tree"
# The files of the configured tree, to tell those a walk made.
declare -A configured
while IFS= read -r -d '' file; do
  configured[$file]=1
done < <(find . -type f -print0)

# The project's own targets: the names make lists without a path or a
# suffix, less make's and CMake's own.
mapfile -t targets < <(make help | sed -n 's/^\.\.\. \([A-Za-z_][A-Za-z0-9_-]*\)$/\1/p' |
  grep -vx -e all -e clean -e depend -e edit_cache -e install -e rebuild_cache -e test -e list_install_components)
[ "${#targets[@]}" -gt 10 ] || { echo "FAIL: make lists only ${#targets[@]} targets"; exit 1; }

failed=0
for target in "${targets[@]}"; do
  if ! make -t "$target" >"$work/$target.log" 2>&1; then
    echo "FAIL: $target does not build alone in a fresh tree:"
    grep -m 3 -e '\*\*\*' "$work/$target.log" || tail -n 5 "$work/$target.log"
    failed=1
  fi
  made=()
  while IFS= read -r -d '' file; do
    [ -n "${configured[$file]:-}" ] || made+=("$file")
  done < <(find . -type f -print0)
  [ "${#made[@]}" -eq 0 ] || rm -f -- "${made[@]}"
done
[ "$failed" = 0 ] || exit 1
echo "PASS: ${#targets[@]} targets"
rm -rf "$work"
