#!/usr/bin/env bash
# Runs the framework demo on the SDL host under a private Xvfb screen with
# SDL's disk audio, presses space in its window and checks that the demo saw
# the key through the input plug-in and that its sound reached the audio file.
#
# usage: framework_demo.sh DEMO SDL(ON|OFF) WORKDIR
# Exit code 77 skips the test.
set -u

demo=$1
sdl=$2
base=$3

skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $* (CI must run this test)"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}
[ "$sdl" = ON ] || skip "built without the SDL host"
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed"

mkdir -p "$base"
work=$(mktemp -d "$base/run.XXXXXX") || exit 1
xvfb_pid=
demo_pid=
cleanup() {
  for pid in $demo_pid $xvfb_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

display=
for n in $(seq 140 180); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  sleep 1
  if kill -0 "$xvfb_pid" 2>/dev/null; then display=":$n"; break; fi
  xvfb_pid=
done
[ -n "$display" ] || { echo "FAIL: no Xvfb screen could be started"; exit 1; }

export DISPLAY=$display PELVORA_HOST=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
"$demo" "$work" >"$work/demo.out" 2>&1 &
demo_pid=$!

for _ in $(seq 300); do
  [ -e "$work/ready" ] && break
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -e "$work/ready" ]; then
  echo "FAIL: the demo did not get ready"; cat "$work/demo.out"; exit 1
fi
window=$(xdotool search --sync --name "Framework Demo" | head -n 1)
[ -n "$window" ] && xdotool windowactivate --sync "$window" 2>/dev/null
sleep 0.3
for _ in 1 2 3; do
  kill -0 "$demo_pid" 2>/dev/null || break
  xdotool keydown space; sleep 0.2; xdotool keyup space; sleep 0.5
done
wait "$demo_pid"
rc=$?
demo_pid=
cat "$work/demo.out"
[ "$rc" = 0 ] || { echo "FAIL: the demo ended with $rc"; exit 1; }
# The audio file must hold sound, not only silence.
if ! od -An -v -tx1 "$work/audio.raw" | grep -qv '^\( 00\)*$'; then
  echo "FAIL: the audio file holds no sound"; exit 1
fi
echo "OK"
