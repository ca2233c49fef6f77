#!/usr/bin/env bash
# Alt+Enter in a scripted run of the real game executable on the headless
# host: the run goes on in the full screen (its steps and clock move with the
# full-screen frames as with the window's), shows the game there, comes back
# to the window and ends by itself with exit code 0. Started with -f or /f,
# the game shows the full screen Alt+Enter gives from its first frame, and
# Alt+Enter leaves it for the window of the page.
#
#   game_fullscreen.sh PELVORA FRAMES_CHECK SCRIPT WORK_DIR
set -euo pipefail
game=$1 check=$2 script=$3 work=$4

rm -rf "$work"
mkdir -p "$work/app"
cp -l "$game" "$work/app/pelvora" 2>/dev/null || cp "$game" "$work/app/pelvora"

# run_game RUN SCRIPT [ARGUMENT...]: the frames go to $work/RUN.
run_game() {
  local run=$1 script=$2 status=0
  shift 2
  # A run that stops moving would spin for ever: the time limit ends it.
  PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/$run" \
    timeout 120 "$work/app/pelvora" "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$run: the run ended with exit code $status (124: it did not end in time)" >&2
    exit 1
  fi
  case "$(cat "$work/$run/run.txt" 2>/dev/null)" in
    "ended at step "*) ;;
    *) echo "$run: the game did not end by itself: $(cat "$work/$run/run.txt" 2>/dev/null)" >&2; exit 1 ;;
  esac
}

run_game frames "$script"
"$check" --shows "$work/frames/window.ppm" game window
"$check" --shows "$work/frames/full.ppm" game full
"$check" --shows "$work/frames/window2.ppm" game window

cat > "$work/start.script" <<'SCRIPT'
10 frame full
15 down LALT
16 press ENTER
18 up LALT
30 frame window
35 press ESC
limit 300
SCRIPT
for switch in -f /f; do
  run="start${switch//\//slash}"
  run_game "$run" "$work/start.script" "$switch"
  "$check" --shows "$work/$run/full.ppm" menu full
  "$check" --shows "$work/$run/window.ppm" menu window
done
