#!/usr/bin/env bash
# The 2D application frame's own main loop on the SDL host under a private
# Xvfb screen, played with real keys from xdotool. Screen dumps (xwd, checked
# by CHECK) show each step: the splash while the frame loads, then its frames;
# F11 opens the console, whose typed "set" and "inc" change the frame's store
# (the demo writes the store's value to a file whenever it changes), F11
# closes it; Alt+Enter makes the window cover the screen with the full-screen
# picture and Alt+Enter again brings the window back; the console's "quit"
# ends the run with exit code 0.
#
# usage: sdl_frame.sh DEMO CHECK SDL(ON|OFF) WORKDIR
#
# Exit code 77 skips the test.
set -u

demo=$1
check=$2
sdl=$3
base=$4

screen_width=1152  # not the layer's default desktop, so the demo sees the real one
screen_height=864
window_width=640   # the demo's window (tests/e2e/Pictures.h)
window_height=300
step_timeout=60    # seconds for each wait: generous for a loaded machine
capture_tries=120  # dumps of a step before it counts as wrong, 0.25 s apart

source "$(dirname "$0")/lib.sh"
begin_run "$sdl" keys Xvfb xdotool xwd xwininfo timeout
run=$work

start_xvfb "${screen_width}x${screen_height}x24"
export DISPLAY=$display
echo "Xvfb on $display, screen ${screen_width}x$screen_height"

PELVORA_HOST=sdl SDL_AUDIODRIVER=dummy "$demo" keys "$run" >"$work/demo.log" 2>&1 &
demo_pid=$!

title=$(wait_step splash) || fail "the frame did not start"
check_step splash splash "$title" || fail "the window does not show the splash while the frame loads"
touch "$run/go-splash"
check_step frames windowed "$title" || fail "the window does not show the frame's picture after the splash"

take_window "$title"

press F11
check_step console console "$title" || fail "F11 did not open the console"
type_line "set marker 42"
wait_line "$run/store" "marker=42" || fail "the console's set did not reach the frame's store" "$run/store"
type_line "inc marker"
wait_line "$run/store" "marker=43" || fail "the console's inc did not reach the frame's store" "$run/store"
echo "console commands: $(cat "$run/store")"
press F11
check_step closed windowed "$title" || fail "the second F11 did not close the console"

alt_enter
wait_window_size "$window" "$screen_width" "$screen_height" || fail "Alt+Enter did not make the window cover the screen"
echo "full screen: the window is ${screen_width}x$screen_height"
check_step full fullscreen "$title" || fail "Alt+Enter did not show the full-screen picture"
alt_enter
wait_window_size "$window" "$window_width" "$window_height" || fail "the second Alt+Enter did not give the window its size back"
echo "windowed again: the window is ${window_width}x$window_height"
check_step back windowed "$title" || fail "the second Alt+Enter did not bring the windowed picture back"

press F11
type_line quit
wait_demo_end "quit in the console"
rc=$?
[ "$rc" -eq 0 ] || fail "the frame's run ended with exit code $rc after quit"
grep -qxF "marker=43" "$run/store" || fail "the store changed after the commands" "$run/store"
ok=1
echo "PASS"
