#!/usr/bin/env bash
# Every sound loads in the built tree: the game executable, run where the
# build put it, counts in its console ("sound") as many sounds as a copy of
# it in a folder of its own with the build's jump.wav beside it, and more
# than a copy without jump.wav (so the picture does show the count).
#
#   game_sounds.sh PELVORA FRAMES_CHECK SCRIPT JUMP_WAV WORK_DIR
set -euo pipefail
game=$1 check=$2 script=$3 jump=$4 work=$5

rm -rf "$work"
run() {  # run NAME EXECUTABLE
  PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/$1" timeout 120 "$2" || {
    echo "$1: the game ended with exit code $?" >&2
    exit 1
  }
}
for copy in with without; do
  mkdir -p "$work/$copy-app"
  cp "$game" "$work/$copy-app/pelvora"
done
cp "$jump" "$work/with-app/jump.wav"
run built "$game"
run with "$work/with-app/pelvora"
run without "$work/without-app/pelvora"
"$check" --agrees "$work/built/console.ppm" "$work/with/console.ppm" "$work/without/console.ppm"
