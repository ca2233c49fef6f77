#!/usr/bin/env bash
# The real game executable on the SDL host under a private Xvfb screen with a
# real window manager (openbox), as a player on a desktop has it.
#
# usage: sdl_desktop.sh PELVORA SDL(ON|OFF) WORKDIR focus|fullscreen
#
# focus: in the game, the focus goes to another program's window and comes
# back, three times. While another window has it the game stands still; once
# it has the focus back it runs on at once, with no key pressed and the mouse
# nowhere near: the hearts blink again.
# fullscreen: ten round trips to the full screen and back with Alt+Enter; after
# each the window stands where it stood before the first.
#
# Exit code 77 skips the test.
set -u

game=$1
sdl=$2
base=$3
mode=$4

screen_width=1024
screen_height=768
title="Pelvora DX"
step_timeout=60   # seconds for the game to show its window, or a picture
resume_limit=5    # seconds for a game with the focus back to show a new picture
place_limit=15    # seconds for a window back from the full screen to settle

source "$(dirname "$0")/lib.sh"
begin_run "$sdl" "desktop-$mode" Xvfb openbox xdotool xwd xwininfo xprop xmessage

start_xvfb "${screen_width}x${screen_height}x24"
export DISPLAY=$display
start_window_manager
echo "Xvfb on $display, screen ${screen_width}x$screen_height, openbox"

# The application folder is the executable's own: the run gets its own.
app="$work/app"
mkdir -p "$app"
cp -l "$game" "$app/pelvora" 2>/dev/null || cp "$game" "$app/pelvora"
PELVORA_HOST=sdl SDL_AUDIODRIVER=dummy "$app/pelvora" >"$work/game.log" 2>&1 &
demo_pid=$!
run=$work

window=$(find_window "$title") || fail "the game showed no window"

# activate WINDOW: the window manager gives it the focus, as a click on it
# would; answers once it is the active window.
is_active() {
  [ "$(xdo getactivewindow)" = "$1" ]
}
activate() {
  xdo windowactivate --sync "$1"
  until_true is_active "$1"
}

# dump NAME: the game's window, without the frame, as NAME.xwd.
dump() {
  xwd -silent -display "$display" -id "$window" -nobdrs -out "$work/$1.xwd" 2>>"$work/xwd.log"
}

# changes SECONDS: the game's window shows another picture than its first
# dump within SECONDS.
changes() {
  local limit=$(($1 * 10)) i
  dump first || return 1
  for i in $(seq "$limit"); do
    dump next && ! cmp -s "$work/first.xwd" "$work/next.xwd" && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# still: two dumps of the game's window a second apart are alike.
still() {
  dump before && sleep 1 && dump after && cmp -s "$work/before.xwd" "$work/after.xwd"
}

# where: the window's client area on the screen and its size, "X Y W H".
where() {
  timeout "$xdotool_limit" xwininfo -display "$display" -id "$window" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { if (w > 0) print x, y, w, h }'
}
stands() {
  [ "$(where)" = "$1" ]
}

activate "$window" || fail "the window manager did not give the game the focus"

case $mode in
  focus)
    # The pointer away from every window: no mouse event reaches the game.
    xdo mousemove $((screen_width - 4)) $((screen_height - 4)) || fail "xdotool could not move the pointer"
    press space
    changes "$step_timeout" || fail "the game does not run (its window shows one picture)"
    xmessage -geometry +0+0 -timeout 600 "another program" >"$work/xmessage.log" 2>&1 &
    helper_pids+=($!)
    other=$(find_window xmessage) || fail "the other program showed no window"
    for trip in 1 2 3; do
      activate "$other" || fail "round $trip: the other window did not get the focus"
      until_true still || fail "round $trip: the game runs on while another window has the focus"
      activate "$window" || fail "round $trip: the game did not get the focus back"
      start=$SECONDS
      changes "$resume_limit" ||
        fail "round $trip: the game stands still after it got the focus back ($resume_limit s without a new picture)"
      echo "round $trip: the game stood still without the focus and ran on within $((SECONDS - start)) s of getting it back"
    done
    ;;
  fullscreen)
    origin=$(where)
    [ -n "$origin" ] || fail "xwininfo did not show the window"
    echo "the window stands at $origin"
    for trip in $(seq 10); do
      alt_enter
      wait_window_size "$window" "$screen_width" "$screen_height" || fail "round $trip: Alt+Enter did not fill the screen"
      alt_enter
      step_timeout=$place_limit until_true stands "$origin" ||
        fail "round $trip: the window came back at $(where), not at $origin"
    done
    echo "ten round trips: the window stands at $(where)"
    ;;
  *) fail "no such run: $mode" ;;
esac

# A termination request closes the window like its close button.
kill -TERM "$demo_pid"
wait_demo_end "30 s after SIGTERM" 30
rc=$?
[ "$rc" -eq 0 ] || fail "the game ended with exit code $rc after SIGTERM"
ok=1
echo "PASS"
