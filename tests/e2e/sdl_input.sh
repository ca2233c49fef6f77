#!/usr/bin/env bash
# Types and clicks into the input demo on the SDL host under a private Xvfb
# screen with xdotool, then checks that the keys and the click reached the
# window messages, DirectInput's keyboard and mouse states and the input
# service's events.
#
# usage: sdl_input.sh DEMO SDL(ON|OFF) WORKDIR
#
# Exit code 77 skips the test.
set -u

demo=$1
sdl=$2
base=$3

step_timeout=30  # seconds for the demo to show its window or to write what it saw
click_x=40       # the click, in client coordinates of the demo's window
click_y=30

source "$(dirname "$0")/lib.sh"
begin_run "$sdl" input Xvfb xdotool

start_xvfb 1024x768x24
export DISPLAY=$display
echo "Xvfb on $display"

PELVORA_HOST=sdl "$demo" "$work" >"$work/demo.log" 2>&1 &
demo_pid=$!

until_true test -s "$work/ready" || fail "the demo did not show its window"
title=$(head -n 1 "$work/ready")
take_window "$title"
sleep 0.3
# a, b, Up (a key of the E0 group), then a click into the client area.
xdo type --delay 120 ab || fail "xdotool could not type"
xdo key --delay 120 Up || fail "xdotool could not press Up"
# A tap released before the program reads the keyboard still counts once.
xdo key --delay 0 c || fail "xdotool could not tap C"
xdo mousemove --window "$window" "$click_x" "$click_y" || fail "xdotool could not move the mouse"
sleep 0.2
xdo click 1 || fail "xdotool could not click"
sleep 0.5
touch "$work/done"
until_true test -s "$work/seen" || fail "the demo did not write what it saw"
wait_demo_end "after writing what it saw" 10
rc=$?
[ "$rc" -eq 0 ] || fail "the demo ended with exit code $rc"

# A (30), B (48), Up (200) and C (46) by key number; 'A', 'B' and Up (0x26) as
# virtual keys; 'a' and 'b' as characters; the left button is button 216.
expected=(
  "di-key 30" "di-key 48" "di-key 200" "di-key 46" "di-click $click_x $click_y"
  "vk 65" "vk 66" "vk 38" "char 97" "char 98" "click $click_x $click_y"
  "event-button 30" "event-button 48" "event-button 200" "event-button 46" "event-button 216"
  "event-key 65" "event-key 66" "event-key 38" "event-mouse $click_x $click_y"
)
for line in "${expected[@]}"; do
  grep -qxF -- "$line" "$work/seen" || fail "not seen: $line" "$work/seen"
done
echo "seen: $(tr '\n' ',' <"$work/seen")"
ok=1
echo "PASS"
