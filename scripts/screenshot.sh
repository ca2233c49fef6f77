#!/usr/bin/env bash
# Makes the README's screenshot anew from the current sources: builds the
# game and the picture converter, then scripts/make-screenshot.sh runs the
# game on the headless host and writes the picture to docs/screenshot.png,
# or to the path given. It builds them in a tree there is (the first
# configured of release, debug and asan, or that of PELVORA_PRESET; the
# release preset's when there is none): the picture is the same from any.
# The test e2e.readme_screenshot fails while docs/screenshot.png differs
# from what this makes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/lib/tree.sh
pelvora_tree release debug asan
out=${1:-docs/screenshot.png}
cmake --build --preset "$preset" --target pelvora pelvora-png -j "$jobs"
scripts/make-screenshot.sh "$tree/pelvora" "$tree/pelvora-png" "$out"
echo "Wrote $out"
