#!/usr/bin/env bash
# Installs what is needed, builds the game optimised (with pelvora-png, the
# screenshot converter, pelvora-assets and the libraries: all that `cmake
# --install build/release` copies) and starts it; the switches go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pelvora_product -j "$(nproc)"
exec build/release/pelvora "$@"
