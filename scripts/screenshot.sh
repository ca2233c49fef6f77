#!/usr/bin/env bash
# Makes the README's screenshot anew from the current sources: builds the
# game and the picture converter, then scripts/make-screenshot.sh runs the
# game on the headless host and writes the picture to docs/screenshot.png,
# or to the path given. PELVORA_PRESET picks the build (default release).
# The test e2e.readme_screenshot fails while docs/screenshot.png differs
# from what this makes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
preset=${PELVORA_PRESET:-release}
out=${1:-docs/screenshot.png}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target pelvora pelvora-png -j "$(nproc)"
scripts/make-screenshot.sh "build/$preset/pelvora" "build/$preset/pelvora-png" "$out"
echo "Wrote $out"
