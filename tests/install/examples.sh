#!/usr/bin/env bash
# The README's examples as another project builds them: configured against
# the installed package (CMAKE_PREFIX_PATH), built warning-free, and run. The
# XML example writes its file and reads it back; the window example runs on
# the headless host and, where the package has the SDL host, on it under a
# private Xvfb screen.
#
# usage: examples.sh EXAMPLES_DIR PREFIX GENERATOR CXX_COMPILER SDL(ON|OFF) WORK_DIR
set -uo pipefail
examples=$1 prefix=$2 generator=$3 cxx=$4 sdl=$5 work=$6
source "$(dirname "$0")/../e2e/xvfb.sh"

rm -rf "$work"
mkdir -p "$work"
ok=0
trap cleanup EXIT
trap 'exit 1' INT TERM
build="$work/build"

cmake -S "$examples" -B "$build" -G "$generator" "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_CXX_COMPILER=$cxx" \
  "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror" >"$work/configure.log" 2>&1 ||
  fail "the examples did not configure against $prefix"
cmake --build "$build" >"$work/build.log" 2>&1 || fail "the examples did not build"

"$build/xml_notes" "$work/notes.xml" >"$work/xml_notes.log" 2>&1 || fail "xml_notes failed"
expected='notes of me:
  monday: buy milk
  friday: call home & write'
[ "$(cat "$work/xml_notes.log")" = "$expected" ] || fail "xml_notes did not print the notes it wrote"
grep -qF '<note day="friday">call home &amp; write</note>' "$work/notes.xml" ||
  fail "xml_notes did not write the notes" "$work/notes.xml"

# The line the window example ends with once the text is drawn and shown.
shown='^showed "Hello from Pelvora": [1-9][0-9]* pixels of text$'
PELVORA_HOST=headless "$build/hello_window" >"$work/headless.log" 2>&1 ||
  fail "hello_window failed on the headless host"
grep -qE "$shown" "$work/headless.log" || fail "hello_window showed no text on the headless host"
echo "headless host: $(cat "$work/headless.log")"

if [ "$sdl" = ON ]; then
  command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
  start_xvfb 640x480x24
  DISPLAY=$display PELVORA_HOST=sdl "$build/hello_window" 1 >"$work/sdl.log" 2>&1 ||
    fail "hello_window failed on the SDL host under Xvfb"
  grep -qE "$shown" "$work/sdl.log" || fail "hello_window showed no text on the SDL host"
  echo "SDL host under Xvfb: $(cat "$work/sdl.log")"
fi
ok=1
echo "PASS: the examples build against the installed package and run"
