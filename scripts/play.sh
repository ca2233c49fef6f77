#!/usr/bin/env bash
# Installs what is needed, builds the game optimised and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pelvora -j "$(nproc)"
exec build/release/pelvora "$@"
