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

source "$(dirname "$0")/xvfb.sh"
[ "$sdl" = ON ] || skip "built without the SDL host"
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
command -v xdotool >/dev/null 2>&1 || skip "xdotool is not installed"

mkdir -p "$base"
work=$(mktemp -d "$base/input.XXXXXX") || exit 1
ok=0
trap cleanup EXIT
trap 'exit 1' INT TERM

start_xvfb 1024x768x24
export DISPLAY=$display
echo "Xvfb on $display"

PELVORA_HOST=sdl "$demo" "$work" >"$work/demo.log" 2>&1 &
demo_pid=$!

wait_file() {
  local file=$1
  for _ in $(seq $((step_timeout * 10))); do
    [ -s "$file" ] && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
wait_file "$work/ready" || fail "the demo did not show its window"
title=$(head -n 1 "$work/ready")

window=
for _ in $(seq 50); do
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no X window is called \"$title\""

# Without a window manager the focus is given directly.
xdotool windowfocus --sync "$window" 2>"$work/xdotool.log" || fail "the window did not take the focus"
sleep 0.3
# a, b, Up (a key of the E0 group), then a click into the client area.
xdotool type --delay 120 ab 2>>"$work/xdotool.log" || fail "xdotool could not type"
xdotool key --delay 120 Up 2>>"$work/xdotool.log" || fail "xdotool could not press Up"
# A tap released before the program reads the keyboard still counts once.
xdotool key --delay 0 c 2>>"$work/xdotool.log" || fail "xdotool could not tap C"
xdotool mousemove --window "$window" "$click_x" "$click_y" 2>>"$work/xdotool.log" || fail "xdotool could not move the mouse"
sleep 0.2
xdotool click 1 2>>"$work/xdotool.log" || fail "xdotool could not click"
sleep 0.5
touch "$work/done"
wait_file "$work/seen" || fail "the demo did not write what it saw"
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
