#!/usr/bin/env bash
# Alt+Enter in a scripted run of the real game executable on the headless
# host: the run goes on in the full screen (its steps and clock move with the
# full-screen frames as with the window's), shows the game there, comes back
# to the window and ends by itself with exit code 0.
#
#   game_fullscreen.sh PELVORA FRAMES_CHECK SCRIPT WORK_DIR
set -euo pipefail
game=$1 check=$2 script=$3 work=$4

rm -rf "$work"
mkdir -p "$work/app"
cp -l "$game" "$work/app/pelvora" 2>/dev/null || cp "$game" "$work/app/pelvora"
status=0
# A run that stops moving would spin for ever: the time limit ends it.
PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/frames" \
  timeout 120 "$work/app/pelvora" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the run ended with exit code $status (124: it did not end in time)" >&2
  exit 1
fi
case "$(cat "$work/frames/run.txt" 2>/dev/null)" in
  "ended at step "*) ;;
  *) echo "the game did not end by itself: $(cat "$work/frames/run.txt" 2>/dev/null)" >&2; exit 1 ;;
esac
"$check" --shows "$work/frames/window.ppm" game window
"$check" --shows "$work/frames/full.ppm" game full
"$check" --shows "$work/frames/window2.ppm" game window
