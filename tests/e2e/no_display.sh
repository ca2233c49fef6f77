#!/usr/bin/env bash
# The real game executable on the SDL host without a display: with DISPLAY
# unset, or naming a display no server runs, SDL's only driver that starts is
# one that shows nothing. The game refuses it, says why on standard error and
# ends at once with exit code 1, instead of running unseen. A driver that
# shows nothing is taken when SDL_VIDEODRIVER names it: the game then runs
# until the time limit kills it.
#
#   no_display.sh PELVORA SDL(ON|OFF) WORK_DIR
set -uo pipefail
game=$1 sdl=$2 work=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"  # for skip
[ "$sdl" = ON ] || skip "built without the SDL host"

rm -rf "$work"
mkdir -p "$work/app"
cp -l "$game" "$work/app/pelvora" 2>/dev/null || cp "$game" "$work/app/pelvora"

# A display number no X server answers.
free=90
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

said="The display could not be started: SDL found no display to show a window on"
# What DISPLAY is (unset: "-"), what SDL_VIDEODRIVER is ("-": unset), the
# time limit in seconds, the exit code (137: still running at the limit) and
# what standard error says (empty: anything). The refusal comes at once (in
# well under a second); its limit only ends a game that runs unseen.
cases=(
  "-|-|10|1|$said"
  ":$free|-|10|1|$said"
  "-|offscreen|3|137|"
)
failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r display driver limit expected text <<<"$case"
  environment=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u PELVORA_HOST)
  [ "$display" = - ] || environment+=("DISPLAY=$display")
  [ "$driver" = - ] || environment+=("SDL_VIDEODRIVER=$driver")
  status=0
  env "${environment[@]}" SDL_AUDIODRIVER=dummy timeout -s KILL "$limit" "$work/app/pelvora" >/dev/null \
    2>"$work/stderr" || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: DISPLAY $display, SDL_VIDEODRIVER $driver: exit code $status, not $expected" >&2
    failed=1
  fi
  if [ -n "$text" ] && ! grep -qF "$text" "$work/stderr"; then
    echo "FAIL: DISPLAY $display, SDL_VIDEODRIVER $driver: standard error does not say: $text" >&2
    failed=1
  fi
  if [ "$failed" = 1 ]; then sed 's/^/  | /' "$work/stderr" >&2; fi
done
exit "$failed"
