#!/usr/bin/env bash
# Runs e2e_pumping_wait on the SDL host under a private Xvfb screen: a window
# waiting while pumping its messages handles a close request at once.
#
# usage: sdl_pumping_wait.sh DEMO SDL(ON|OFF) WORKDIR
# Exit code 77 skips the test.
set -u

demo=$1
sdl=$2
base=$3
step_timeout=60

source "$(dirname "$0")/xvfb.sh"
begin_run "$sdl" run Xvfb

start_xvfb 640x480x24
DISPLAY="$display" PELVORA_HOST=sdl "$demo" >"$work/demo.log" 2>&1 &
demo_pid=$!
wait_demo_end "the pumping wait"
rc=$?
[ "$rc" -eq 0 ] || fail "the demo ended with exit code $rc"
cat "$work/demo.log"
ok=1
echo "PASS"
