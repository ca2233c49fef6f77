#!/usr/bin/env bash
# Runs a demo that plays its own steps (e2e_pumping_wait, e2e_close_points,
# e2e_frame_wait) on the SDL host under a private Xvfb screen, until it ends:
# it passes when the demo ends with exit code 0 within SECONDS. WHAT names the
# run in a failure.
#
# usage: sdl_demo_end.sh DEMO SDL(ON|OFF) WORKDIR WHAT SECONDS
# Exit code 77 skips the test.
set -u

demo=$1
sdl=$2
base=$3
what=$4
step_timeout=$5

source "$(dirname "$0")/xvfb.sh"
begin_run "$sdl" run Xvfb

start_xvfb 640x480x24
DISPLAY="$display" PELVORA_HOST=sdl SDL_AUDIODRIVER=dummy "$demo" >"$work/demo.log" 2>&1 &
demo_pid=$!
wait_demo_end "$what"
rc=$?
cat "$work/demo.log"
[ "$rc" -eq 0 ] || fail "the demo ended with exit code $rc"
ok=1
echo "PASS"
