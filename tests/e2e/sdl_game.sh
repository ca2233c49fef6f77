#!/usr/bin/env bash
# The real game executable on the SDL host under a private Xvfb screen, played
# with xdotool: SPACE leaves the menu for the game, Right held moves the
# figure, Alt+Enter switches to the full screen and back. Screen dumps of the
# window (xwd, turned into PPM by SCREEN_CHECK) show each screen to
# FRAMES_CHECK. SIGTERM then ends the game as closing its window does, with
# exit code 0.
#
# usage: sdl_game.sh PELVORA SCREEN_CHECK FRAMES_CHECK SDL(ON|OFF) WORKDIR
#
# Exit code 77 skips the test.
set -u

game=$1
convert=$2
check=$3
sdl=$4
base=$5

# The screen is the full-screen page's size, so the window's dump is the page
# itself once full-screen (and 640 by 300 in a window).
screen_size=640x480
title="Pelvora DX"
tries=120  # dumps of a step before it counts as wrong, 0.25 s apart
step_timeout=48  # seconds for the game to show its window

source "$(dirname "$0")/lib.sh"
begin_run "$sdl" game Xvfb xdotool xwd

start_xvfb "${screen_size}x24"
export DISPLAY=$display
echo "Xvfb on $display, screen $screen_size"

# The application folder is the executable's own: the run gets its own.
app="$work/app"
mkdir -p "$app"
cp -l "$game" "$app/pelvora" 2>/dev/null || cp "$game" "$app/pelvora"
PELVORA_HOST=sdl SDL_AUDIODRIVER=dummy "$app/pelvora" >"$work/game.log" 2>&1 &
demo_pid=$!

take_window "$title" "the game ended before showing its window"

# dump NAME: the game's window as NAME.ppm.
dump() {
  xwd -silent -display "$display" -name "$title" -nobdrs -out "$work/$1.xwd" 2>"$work/xwd.err" &&
    "$convert" "$work/$1.xwd" ppm "$work/$1.ppm" 2>>"$work/xwd.err"
}

# until_shown NAME CHECK-ARGS...: dumps the window until FRAMES_CHECK agrees.
until_shown() {
  local name=$1
  shift
  for _ in $(seq "$tries"); do
    kill -0 "$demo_pid" 2>/dev/null || return 1
    if dump "$name" && "$check" "$@" >"$work/check.out" 2>&1; then
      cat "$work/check.out"
      return 0
    fi
    sleep 0.25
  done
  cat "$work/xwd.err" "$work/check.out" 2>/dev/null
  return 1
}

until_shown menu --shows "$work/menu.ppm" menu window || fail "the window does not show the menu"
press space
until_shown game --shows "$work/game.ppm" game window || fail "SPACE did not start the game"

# Right held until the figure has walked to the right.
xdo keydown Right || fail "xdotool could not hold Right"
until_shown moved --moved "$work/game.ppm" "$work/moved.ppm" || fail "holding Right did not move the figure"
xdo keyup Right
"$check" --shows "$work/moved.ppm" game window || fail "after walking the window does not show the game"

alt_enter
until_shown full --shows "$work/full.ppm" game full || fail "Alt+Enter did not show the game full-screen"
alt_enter
until_shown back --shows "$work/back.ppm" game window || fail "the second Alt+Enter did not bring the window back"

# A termination request closes the window like its close button.
kill -TERM "$demo_pid"
wait_demo_end "30 s after SIGTERM" 30
rc=$?
[ "$rc" -eq 0 ] || fail "the game ended with exit code $rc after SIGTERM"
ok=1
echo "PASS"
