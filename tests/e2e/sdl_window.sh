#!/usr/bin/env bash
# Runs the demo program on the SDL host under a private Xvfb screen and checks
# what the X screen shows at each step of the demo.
#
# usage: sdl_window.sh DEMO CHECK SDL(ON|OFF) WORKDIR
#
# Two runs: "windowed" shows the windowed picture, and shows it again once
# another window that covered it is gone; "fullscreen" shows it, goes
# full-screen with another picture, then comes back to the windowed one. At
# each step the demo writes ready-<step> (holding the window title) and waits
# for go-<step>; in between this script dumps the screen with xwd and lets
# CHECK compare it with the known picture. Exit code 77 skips the test.
set -u

demo=$1
check=$2
sdl=$3
base=$4

screen_size=1152x864  # not the layer's default desktop, so the demo sees the real one
step_timeout=30     # seconds for the demo to reach a step
capture_tries=40    # dumps of a step before it counts as wrong, 0.25 s apart
icon_size=32        # the demo's icon (tests/e2e/Pictures.h), checked when xprop is there
icon_colour=$((0xFF12A4C8))
command -v xprop >/dev/null 2>&1 || icon_size=

source "$(dirname "$0")/lib.sh"
begin_run "$sdl" run Xvfb xwd xwininfo xlogo

start_xvfb "${screen_size}x24"
echo "Xvfb on $display, screen $screen_size"

# The window manager's hint of the window's icon: its size, then its pixels.
check_icon() {
  local title=$1 expected
  expected="= $icon_size, $icon_size, $icon_colour,"
  # A format of our own, so xprop prints the numbers rather than a drawing.
  xprop -display "$display" -name "$title" -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON >"$run/icon.out" 2>&1 ||
    return 1
  grep -qF -- "$expected" "$run/icon.out" || { echo "icon hint: wanted '$expected'"; head -c 300 "$run/icon.out"; echo; return 1; }
  echo "icon hint shows the ${icon_size}x$icon_size icon"
}

# cover_window TITLE: another program's window over the whole window, and
# gone again. Nothing draws the window meanwhile: what it shows then, the
# host draws anew from the last picture.
cover_window() {
  local geometry cover
  geometry=$(xwininfo -display "$display" -name "$1" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { if (w > 0) printf "%dx%d+%d+%d", w, h, x, y }')
  [ -n "$geometry" ] || return 1
  xlogo -display "$display" -geometry "$geometry" -bg white -fg black >"$run/cover.log" 2>&1 &
  cover=$!
  for _ in $(seq 100); do
    xwininfo -display "$display" -name xlogo 2>/dev/null | grep -q "Map State: IsViewable" && break
    sleep 0.1
  done
  # A moment for the cover to be drawn.
  sleep 0.5
  stop "$cover"
  return 0
}

# run MODE STEP:KIND...
run_demo() {
  local mode=$1 pair step kind title rc
  shift
  run="$work/$mode"
  mkdir -p "$run"
  DISPLAY="$display" PELVORA_HOST=sdl E2E_SCREEN="$screen_size" "$demo" "$mode" "$run" >"$work/demo-$mode.log" 2>&1 &
  demo_pid=$!
  for pair in "$@"; do
    step=${pair%%:*}
    kind=${pair#*:}
    title=$(wait_step "$step") || fail "$mode run: the demo did not reach step $step"
    check_step "$step" "$kind" "$title" || fail "$mode run: step $step shows the wrong picture"
    if [ "$step" = windowed ] && [ -n "$icon_size" ]; then
      check_icon "$title" || fail "$mode run: the window does not show its icon"
    fi
    if [ "$mode" = windowed ]; then
      cover_window "$title" || fail "$mode run: the window could not be covered"
      check_step uncovered "$kind" "$title" || fail "$mode run: the window uncovered does not show its picture"
    fi
    touch "$run/go-$step"
  done
  wait_demo_end "$mode run"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$mode run: the demo ended with exit code $rc"
  echo "$mode run passed"
}

# A display that cannot start: the layer's start says why (SDL's own words)
# and the program ends with a non-zero code, never falling back in silence.
SDL_VIDEODRIVER=nosuchdriver PELVORA_HOST= "$demo" windowed "$work" >"$work/nodisplay.log" 2>&1
rc=$?
[ "$rc" -ne 0 ] || fail "a display that cannot start gave exit code 0"
grep -q "The display could not be started: " "$work/nodisplay.log" ||
  fail "a display that cannot start was not reported: $(cat "$work/nodisplay.log")"
echo "unstartable display reported: $(head -n 1 "$work/nodisplay.log")"

run_demo windowed windowed:windowed
run_demo fullscreen windowed:windowed fullscreen:fullscreen back:windowed
ok=1
echo "PASS"
