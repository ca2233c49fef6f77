#!/usr/bin/env bash
# The libraries are static only: a configure asked for shared libraries
# (BUILD_SHARED_LIBS=ON) stops and says so, rather than building static
# libraries without a word.
#
# usage: shared_refused.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
rm -rf "$work"
if cmake -S "$source_dir" -B "$work" -G Ninja -DBUILD_SHARED_LIBS=ON -DPELVORA_BUILD_TESTS=OFF \
    >"$work.log" 2>&1; then
  echo "FAIL: a configure with BUILD_SHARED_LIBS=ON went through"
  exit 1
fi
if ! grep -qF "Pelvora builds static libraries only" "$work.log"; then
  echo "FAIL: the configure with BUILD_SHARED_LIBS=ON stopped without saying why:"
  cat "$work.log"
  exit 1
fi
rm -rf "$work" "$work.log"
echo "PASS: BUILD_SHARED_LIBS=ON is refused with a message"
