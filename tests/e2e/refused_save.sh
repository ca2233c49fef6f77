#!/usr/bin/env bash
# L on the title menu of the real game executable (headless host, scripted
# run) with a save.dat the game refuses: a cut file, garbage, and saves whose
# record contradicts their own map (every count at its maximum while the map
# still holds all its hearts, the figure inside a wall). The game must start a
# new game that says "Game not loaded!" in its message line and leave the
# file byte for byte as it was. A save that agrees with its map loads: its
# heart radar shows, and no such message.
#
#   refused_save.sh PELVORA ASSET_TOOL FONT_ART LEVEL SCRIPT WORK_DIR
# LEVEL is the played map as a level file, the start of every save here.
set -euo pipefail
game=$1 asset_tool=$2 font=$3 level=$4 script=$5 work=$6

rm -rf "$work"
mkdir -p "$work"

# le32 VALUE...: each value as 4 bytes, little-endian.
le32() {
  local v
  for v in "$@"; do
    v=$((v & 0xFFFFFFFF))
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24)))"
  done
}
# save NAME X Y HEARTS GOLD_HEARTS RADAR: the played map and a record (no
# upgrades, no keys, the figure 3 by 4 cells).
save() {
  { cat "$level"; le32 "$2" "$3" 0 0 0 0 0 0 "$4" 3 4 "$5" "$6"; } >"$work/$1.dat"
}
save whole 20 4 0 0 1
save counts-at-maximum 20 4 2000 10 0
save figure-in-a-wall 0 0 0 0 0
head -c $((640014 + 12 * 4)) "$work/whole.dat" >"$work/cut.dat"
# Bytes that no writer made: a name length of four gigabytes.
head -c 2000 /dev/zero | tr '\0' '\377' >"$work/garbage.dat"

said="Game not loaded!"
failed=0
fail() {
  echo "FAIL: $1: $2" >&2
  failed=1
}
# The save, and whether the game must refuse it.
for case in cut:refused garbage:refused counts-at-maximum:refused figure-in-a-wall:refused whole:loaded; do
  name=${case%%:*} expected=${case#*:}
  app="$work/$name/app"
  mkdir -p "$app"
  cp -l "$game" "$app/pelvora" 2>/dev/null || cp "$game" "$app/pelvora"
  cp "$work/$name.dat" "$app/save.dat"
  status=0
  PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/$name/frames" \
    timeout 120 "$app/pelvora" >/dev/null 2>"$work/$name/stderr" || status=$?
  [ "$status" -eq 0 ] || fail "$name" "the game ended with exit code $status"
  cmp -s "$work/$name.dat" "$app/save.dat" || fail "$name" "save.dat changed"
  if ! "$asset_tool" screen "$font" "$work/$name/frames/loaded.ppm" "$work/$name/loaded.txt" >/dev/null; then
    fail "$name" "no frame of the loaded game"
    continue
  fi
  message=$(sed -n 4p "$work/$name/loaded.txt")
  status_row=$(sed -n 25p "$work/$name/loaded.txt")
  if [ "$expected" = refused ]; then
    grep -qF "$said" <<<"$message" || fail "$name" "the message line does not say \"$said\": \"$message\""
    grep -qF "Hearts:    0/2000  Gold Hearts:  0/10" <<<"$status_row" ||
      fail "$name" "the status row is not a new game's: \"$status_row\""
  else
    grep -qF "$said" <<<"$message" && fail "$name" "a save that loads says \"$said\""
    grep -qF "Hearts nearby:" <<<"$status_row" || fail "$name" "the saved heart radar does not show: \"$status_row\""
  fi
done
exit "$failed"
