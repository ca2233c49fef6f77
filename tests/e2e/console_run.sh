#!/usr/bin/env bash
# The real game executable on the headless host, twice with the same script:
# console text typed over the title menu and the console closed leave the
# menu as it was, and a key the game ignored does not act in the menu that
# follows. Both runs must end by themselves (ESC in the menu) and present the
# same frames; the console's frames must show what was typed.
#
#   console_run.sh PELVORA FRAMES_CHECK SCRIPT WORK_DIR
set -euo pipefail
game=$1 check=$2 script=$3 work=$4

source "$(dirname "${BASH_SOURCE[0]}")/headless_game.sh"
play_twice "$game" "$script" "$work"
frames="$work/a/frames"
# The typed lines and their answers stand in the console: the keys reached it.
if cmp -s "$frames/console.ppm" "$frames/typed.ppm"; then
  echo "the console shows nothing of the typed lines" >&2
  exit 1
fi
"$check" "$work/a/frames" "$work/b/frames" \
  menu=menu closed=menu later=menu game=game back=menu still=menu
