#!/usr/bin/env bash
# The trap check over the whole kept route of the played map, run by the
# optimised route tool (the sanitizer build would take many times longer):
# from every place the route comes to rest, every state the figure can reach
# must have a way on: a heart still there, a key, door or power-up to take or
# open, or a death, which sends the figure home.
#
#   trap_check.sh ROUTE_TOOL MAP ROUTE
# The optimised tool of these sources comes from the test
# build.optimised_tree, which builds it before this test runs.
set -euo pipefail
tool=$1 map=$2 route=$3
[ -x "$tool" ] || { echo "no optimised route tool at $tool" >&2; exit 1; }
exec "$tool" --traps "$map" "$route"
