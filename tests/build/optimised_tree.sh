#!/usr/bin/env bash
# Brings the optimised tree of these sources up to date for the tests that
# run optimised programs (the kept route) or install the product: configures
# it as the release preset when it is not configured yet, then builds the
# given targets in it, so that what the tests run is made from the sources
# they test. A tree configured from other sources is refused.
#
# usage: optimised_tree.sh SOURCE_DIR TREE TARGET...
set -euo pipefail
source_dir=$1 tree=$2
shift 2

if [ ! -f "$tree/CMakeCache.txt" ]; then
  mkdir -p "$tree"
  if ! cmake -S "$source_dir" --preset release -B "$tree" >"$tree/configure.log" 2>&1; then
    cat "$tree/configure.log"
    echo "FAIL: the optimised tree $tree did not configure"
    exit 1
  fi
fi
home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$tree/CMakeCache.txt")
if [ "$(realpath "$home")" != "$(realpath "$source_dir")" ]; then
  echo "FAIL: $tree is a tree of $home, not of $source_dir"
  exit 1
fi
cmake --build "$tree" --target "$@"
