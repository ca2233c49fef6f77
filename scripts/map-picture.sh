#!/usr/bin/env bash
# Draws the whole played map from its source, assets/map/world.txt, with its
# regions named: the picture goes to docs/map.png, or to the path given.
# The tool tests check that docs/map.png is what the source makes, so run
# this after every change of the map. PELVORA_PRESET picks the build
# (default release).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${PELVORA_PRESET:-release}
out=${1:-docs/map.png}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target pelvora-png -j "$(nproc)"
mkdir -p "$(dirname "$out")"
"build/$preset/pelvora-png" --map assets/map/world.txt assets/font/cp437.txt "$out"
echo "Wrote $out"
