#!/usr/bin/env bash
# Start to the first frame on the SDL host under Xvfb, side by side with a
# bare SDL program that opens a window of the same size with a renderer and
# presents once. Each run is timed from its start to its exit, which a
# preloaded library (bench-first-present) makes right after the chosen
# present: the bare program's only one; the game's first (its "loading..."
# splash) and second (the first frame of the title menu). The runs are
# interleaved; medians in milliseconds and the ratios to the bare program
# are printed.
#
#   benchmarks/start/run.sh [RUNS]     (default 21; the release build)
#
# PELVORA_PRESET picks another build. Runs under a private Xvfb screen.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-21}
build=build/${PELVORA_PRESET:-release}
bench=$build/benchmarks
for f in "$build/pelvora" "$bench/bench-bare-sdl-window" "$bench/libbench-first-present.so"; do
  [ -e "$f" ] || { echo "missing $f: build the ${PELVORA_PRESET:-release} preset first" >&2; exit 1; }
done
if [ -z "${PELVORA_BENCH_IN_XVFB:-}" ]; then
  PELVORA_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game runs from a folder of its own with its jump.wav: no save or level
# of the build folder is read.
cp "$build/pelvora" "$work/pelvora"
jump=$build/jump.wav
[ -e "$jump" ] || jump=$(dirname "$build")/jump.wav
cp "$jump" "$work/jump.wav"
shim=$(realpath "$bench/libbench-first-present.so")

# time_ms PRESENT PROGRAM: milliseconds from the start to the exit after that present.
time_ms() {
  local present=$1 start end
  shift
  start=$(date +%s%N)
  PELVORA_BENCH_PRESENT=$present LD_PRELOAD=$shim PELVORA_HOST=sdl "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

: >"$work/bare" ; : >"$work/splash" ; : >"$work/menu"
"$bench/bench-bare-sdl-window" >/dev/null 2>&1 || true  # warms the file cache
for _ in $(seq "$runs"); do
  time_ms 1 "$bench/bench-bare-sdl-window" >>"$work/bare"
  time_ms 1 "$work/pelvora" >>"$work/splash"
  time_ms 2 "$work/pelvora" >>"$work/menu"
done

median() { sort -n "$1" | awk '{v[NR]=$1} END {print (NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2)}'; }
bare=$(median "$work/bare")
splash=$(median "$work/splash")
menu=$(median "$work/menu")
awk -v b="$bare" -v s="$splash" -v m="$menu" -v n="$runs" 'BEGIN {
  printf "start to first frame, SDL host under Xvfb, median of %d interleaved runs\n", n
  printf "  bare SDL window, one present    %8.1f ms\n", b / 1000
  printf "  game, first present (splash)    %8.1f ms   %.2fx\n", s / 1000, s / b
  printf "  game, first menu frame          %8.1f ms   %.2fx\n", m / 1000, m / b
}'
