#!/usr/bin/env bash
# Installs what is needed, builds the game optimised (with pelvora-png, the
# screenshot converter, and the libraries, so that `cmake --install
# build/release` can follow) and starts it; the switches go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pelvora_product pelvora-png -j "$(nproc)"
exec build/release/pelvora "$@"
