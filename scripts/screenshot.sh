#!/usr/bin/env bash
# Makes the README's screenshot from a headless run of the game: the input
# script scripts/screenshot.script drives it, the frame it names is turned
# into PNG. The picture goes to docs/screenshot.png, or to the path given.
# PELVORA_PRESET picks the build (default release).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
preset=${PELVORA_PRESET:-release}
out=${1:-docs/screenshot.png}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target pelvora pelvora-png -j "$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The run's application folder is a folder of its own (no save or level of
# the build folder shows in the picture).
cp "build/$preset/pelvora" "$work/pelvora"
PELVORA_HOST=headless PELVORA_SCRIPT=scripts/screenshot.script PELVORA_FRAMES="$work/frames" "$work/pelvora"
mkdir -p "$(dirname "$out")"
"build/$preset/pelvora-png" "$work/frames/shot.ppm" "$out"
echo "Wrote $out"
