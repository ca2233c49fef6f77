#!/usr/bin/env bash
# The trap check over the whole kept route of the played map, run by the
# optimised route tool (the sanitizer build would take many times longer):
# from every place the route comes to rest, every state the figure can reach
# must have a way on: a heart still there, a key, door or power-up to take or
# open, or a death, which sends the figure home.
#
#   trap_check.sh ROUTE_TOOL MAP ROUTE
# The optimised tool comes from the release build (scripts/test.sh builds it
# before the tests run); without it the test is skipped, and fails in CI.
set -euo pipefail
tool=$1 map=$2 route=$3
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"  # for skip
[ -x "$tool" ] || skip "no optimised route tool at $tool (cmake --build --preset release --target pelvora-route)"
exec "$tool" --traps "$map" "$route"
