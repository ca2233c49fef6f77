#!/usr/bin/env bash
# The real game executable on the headless host, driven twice by the same
# input script: both runs must end with exit code 0, show each screen in the
# frames named by the script, present the same frames, and the editor's F2
# must have written "levels\level1.dat" into the application folder, which
# has no "levels" folder before.
#
#   game_run.sh PELVORA FRAMES_CHECK SCRIPT WORK_DIR
set -euo pipefail
game=$1 check=$2 script=$3 work=$4

source "$(dirname "${BASH_SOURCE[0]}")/headless_game.sh"
play_twice "$game" "$script" "$work"
for run in a b; do
  app="$work/$run/app"
  level="$app/levels/level1.dat"
  if [ ! -f "$level" ] || [ "$(stat -c %s "$level")" -ne 640014 ]; then
    echo "run $run: F2 in the editor did not write a 640014-byte levels/level1.dat" >&2
    exit 1
  fi
  if [ "$(head -c 14 "$level" | od -An -tx1 | tr -d ' \n')" != "0a0000004c6576656c204e616d65" ]; then
    echo "run $run: levels/level1.dat does not begin with the length 10 and \"Level Name\"" >&2
    exit 1
  fi
done
"$check" "$work/a/frames" "$work/b/frames" menu=menu game=game menu2=menu editor=editor menu3=menu
