#!/usr/bin/env bash
# Runs e2e_close_points on the SDL host under a private Xvfb screen: close
# requests sent as the window first shows and at every moment of hiding and
# showing it, minimising and restoring it, taking its focus away and back and
# switching to full screen and back all reach its window procedure.
#
# usage: sdl_close_points.sh DEMO SDL(ON|OFF) WORKDIR
# Exit code 77 skips the test.
set -u

demo=$1
sdl=$2
base=$3
step_timeout=120

source "$(dirname "$0")/xvfb.sh"
begin_run "$sdl" run Xvfb

start_xvfb 640x480x24
DISPLAY="$display" PELVORA_HOST=sdl SDL_AUDIODRIVER=dummy "$demo" >"$work/demo.log" 2>&1 &
demo_pid=$!
wait_demo_end "the close requests"
rc=$?
cat "$work/demo.log"
[ "$rc" -eq 0 ] || fail "the demo ended with exit code $rc"
ok=1
echo "PASS"
