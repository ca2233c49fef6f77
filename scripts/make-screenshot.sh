#!/usr/bin/env bash
# The README's screenshot from built programs, without building: the game
# runs on the headless host in a folder of its own (no save or level of the
# build folder shows), driven by scripts/screenshot.script, and the frame it
# names becomes PNG.
#
#   scripts/make-screenshot.sh PELVORA PELVORA_PNG OUT.png
set -euo pipefail
game=$1 png=$2 out=$3
script="$(cd "$(dirname "$0")" && pwd)/screenshot.script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$game" "$work/pelvora"
PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/frames" "$work/pelvora"
mkdir -p "$(dirname "$out")"
"$png" "$work/frames/shot.ppm" "$out"
