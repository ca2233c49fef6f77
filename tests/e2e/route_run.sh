#!/usr/bin/env bash
# The kept route played in the real game executable on the headless host:
# SPACE on the title menu, then the route's keys one logic step a pass. The
# run must end by itself with exit code 0, its last play frame must show every
# heart and gold heart collected, the frame after it the end screen, and the
# gold hearts' automatic saves must have left a whole save file.
#
#   route_run.sh PELVORA ROUTE_TOOL ASSET_TOOL ROUTE FONT_ART WORK_DIR
# PELVORA is the optimised game of these sources, as a player starts it
# (the test build.optimised_tree builds it before this test runs; the
# route's tens of thousands of passes take many times longer under the
# sanitizers, where the unit tests replay the route through the game's
# logic).
set -euo pipefail
game=$1 route_tool=$2 asset_tool=$3 route=$4 font=$5 work=$6
[ -x "$game" ] || { echo "no optimised game at $game" >&2; exit 1; }

rm -rf "$work"
app="$work/app"
mkdir -p "$app"
# The application folder is the executable's own: save.dat is written there.
cp -l "$game" "$app/pelvora" 2>/dev/null || cp "$game" "$app/pelvora"
"$route_tool" --script "$route" "$work/route.script"

status=0
PELVORA_HOST=headless PELVORA_SCRIPT="$work/route.script" PELVORA_FRAMES="$work/frames" \
  "$app/pelvora" || status=$?
failed=0
fail() {
  echo "$1" >&2
  failed=1
}
[ "$status" -eq 0 ] || fail "the game ended with exit code $status"
case "$(cat "$work/frames/run.txt" 2>/dev/null)" in
  "ended at step "*) ;;
  *) fail "the game did not end by itself: $(cat "$work/frames/run.txt" 2>/dev/null || echo 'no run.txt')" ;;
esac

# A frame as its text rows, or why it cannot be read.
screen_text() {
  "$asset_tool" screen "$font" "$work/frames/$1.ppm" "$work/$1.txt" && cat "$work/$1.txt"
}
won=$(screen_text won) || fail "won: no frame of the last route step"
if ! grep -qF "Hearts: 2000/2000  Gold Hearts: 10/10" <<<"$won"; then
  fail "won: the status row does not show every heart collected:"
  tail -n 1 <<<"$won" >&2
fi
done_screen=$(screen_text done) || fail "done: no frame of the end screen"
grep -qF "Well done!" <<<"$done_screen" || fail "done: the end screen's \"Well done!\" is not shown"

save="$app/save.dat"
[ -f "$save" ] && [ "$(stat -c %s "$save")" -eq 640066 ] ||
  fail "no 640066-byte save.dat from the gold hearts' automatic saves"
exit "$failed"
