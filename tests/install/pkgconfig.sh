#!/usr/bin/env bash
# A project that is not built with CMake uses the installed package through
# its pkg-config files alone: the README's examples compiled and linked by
# the compiler with the flags pkg-config gives (no other flag but the
# warnings), and run. The libraries come in the order a linker needs them,
# the layer and what it needs last; the window example, linked with the SDL
# host by name, starts on it under a private Xvfb screen with no option of
# its own and no PELVORA_HOST.
#
# usage: pkgconfig.sh EXAMPLES_DIR PREFIX CXX_COMPILER SDL(ON|OFF) WORK_DIR
set -uo pipefail
examples=$1 prefix=$2 cxx=$3 sdl=$4 work=$5
source "$(dirname "$0")/../e2e/xvfb.sh"

rm -rf "$work"
mkdir -p "$work"
ok=0
trap cleanup EXIT
trap 'exit 1' INT TERM
command -v pkg-config >/dev/null 2>&1 || skip "pkg-config is not installed"
# Only the installed package's files: none of the machine's own Pelvora.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/lib/x86_64-linux-gnu/pkgconfig:/usr/lib/pkgconfig:/usr/share/pkgconfig"

version=$(pkg-config --modversion pelvora-core) || fail "pkg-config does not find pelvora-core in $prefix"
echo "pelvora-core $version"

# The link order of the user interface: each library before those it needs.
libs=$(pkg-config --libs-only-l pelvora-gui)
order=$(echo "$libs" | tr ' ' '\n' | grep '^-lpelvora_' | tr '\n' ' ')
[ "$order" = "-lpelvora_gui -lpelvora_devices -lpelvora_grafik -lpelvora_core -lpelvora_platform " ] ||
  fail "pkg-config gives the libraries of pelvora-gui in the wrong order: $libs"
after=" ${libs#*-lpelvora_platform} "
case "$after" in *" -lfreetype "*) ;; *) fail "pkg-config does not give FreeType after the layer: $libs" ;; esac
case "$after" in *" -ldl "*) ;; *) fail "pkg-config does not give -ldl after the layer: $libs" ;; esac

build() {  # build NAME SOURCE MODULE...
  local name=$1 source=$2
  shift 2
  # shellcheck disable=SC2046
  "$cxx" -Wall -Wextra -Werror -o "$work/$name" "$source" $(pkg-config --cflags --libs "$@") \
    >"$work/$name-build.log" 2>&1 || fail "$name did not build with the flags of $*"
}

build xml_notes "$examples/xml_notes.cpp" pelvora-core
"$work/xml_notes" "$work/notes.xml" >"$work/xml_notes.log" 2>&1 || fail "xml_notes failed"
grep -qF 'friday: call home & write' "$work/xml_notes.log" || fail "xml_notes did not print the notes it wrote"

if [ "$sdl" = ON ]; then
  build hello_window "$examples/hello_window.cpp" pelvora-grafik pelvora-sdlhost
  command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
  start_xvfb 640x480x24
  shown='^showed "Hello from Pelvora": [1-9][0-9]* pixels of text$'
  env -u PELVORA_HOST DISPLAY="$display" "$work/hello_window" 1 >"$work/sdl.log" 2>&1 ||
    fail "hello_window linked with pelvora-sdlhost did not start on the SDL host under Xvfb"
  grep -qE "$shown" "$work/sdl.log" || fail "hello_window showed no text on the SDL host"
  echo "SDL host under Xvfb: $(cat "$work/sdl.log")"
  # It is the host it starts on, not the headless one: with a video driver
  # SDL does not have, the start fails with SDL's reason.
  env -u PELVORA_HOST SDL_VIDEODRIVER=nosuchdriver "$work/hello_window" >"$work/nodriver.log" 2>&1 &&
    fail "hello_window linked with pelvora-sdlhost started without a video driver (on the headless host)"
  grep -qF "The display could not be started: " "$work/nodriver.log" ||
    fail "hello_window did not say why the SDL host could not start"
else
  build hello_window "$examples/hello_window.cpp" pelvora-grafik
  PELVORA_HOST=headless "$work/hello_window" >"$work/headless.log" 2>&1 || fail "hello_window failed headless"
fi
ok=1
echo "PASS: programs built with pkg-config's flags alone link the installed package and run"
