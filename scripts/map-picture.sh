#!/usr/bin/env bash
# Draws the whole played map from its source, assets/map/world.txt, with its
# regions named: the picture goes to docs/map.png, or to the path given.
# The tool tests check that docs/map.png is what the source makes, so run
# this after every change of the map. It builds pelvora-png alone in a tree
# there is (the first configured of debug, release and asan, or that of
# PELVORA_PRESET; the debug preset's when there is none): the picture is the
# same from any of them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/tree.sh
pelvora_tree debug release asan
out=${1:-docs/map.png}
cmake --build --preset "$preset" --target pelvora-png -j "$jobs"
mkdir -p "$(dirname "$out")"
"$tree/pelvora-png" --map assets/map/world.txt assets/font/cp437.txt "$out"
echo "Wrote $out"
