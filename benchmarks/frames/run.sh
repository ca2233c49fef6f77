#!/usr/bin/env bash
# The frames of the SDL host under Xvfb, side by side with a bare SDL loop of
# the same picture size (640 by 300) that uploads and presents its whole
# picture every frame, and one that does so 20 times a second. Of each
# program, in each phase: the processor time of its own process (all its
# threads, from /proc, less what the preloaded record spent), as a share of
# one core and against the bare loop that presents every frame; presents and
# new pictures a second; the intervals between the presents that show a new
# picture (median, 95th and 99th percentile); and, of the game, the share of
# its main loop's passes that present, and the breaks in its sound (SDL's
# disk audio driver writes what it plays; a silent stretch of 256 frames to
# 0.3 s between sounding ones is a break). The game is measured idle in its
# title menu and while playing: SPACE starts a game, and xdotool walks the
# figure right and left with jumps. Each phase lasts SECONDS. The whole set
# runs twice: on the machine as it is, and with a busy loop on every
# processor but the first (the programs may run anywhere). The processors are
# those the script may run on: under `taskset -c 4-7 benchmarks/frames/run.sh`
# everything stays on processors 4 to 7, and the busy loops hold 5 to 7.
#
#   benchmarks/frames/run.sh [SECONDS] [BUILD...]
#
# SECONDS: default 20. BUILD: build folders whose benchmarks/ hold
# bench-frames-game, bench-frames-bare and libbench-frames-log.so (default
# build/release); with several, the game of each is measured, one after the
# other in the same run, beside the bare loops of the first.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
shift || true
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build/release)
for build in "${builds[@]}"; do
  for f in bench-frames-game bench-frames-bare libbench-frames-log.so; do
    [ -e "$build/benchmarks/$f" ] || { echo "missing $build/benchmarks/$f: build the release preset first" >&2; exit 1; }
  done
done
for tool in xvfb-run xdotool taskset; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
if [ -z "${PELVORA_BENCH_IN_XVFB:-}" ]; then
  PELVORA_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$seconds" "${builds[@]}"
fi

work=$(mktemp -d)
busy=()
program=
walker=
stop_all() {
  [ -z "$walker" ] || kill "$walker" 2>/dev/null || true
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT
ticks=$(getconf CLK_TCK)
title="Pelvora DX"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# phase NAME: a phase of the program running now, marked in its record, its
# processor ticks kept in $work/NAME.cpu.
phase() {
  local name=$1 from to
  kill -USR1 "$program"
  from=$(cpu_ticks "$program")
  sleep "$seconds"
  to=$(cpu_ticks "$program")
  kill -USR1 "$program"
  echo $((to - from)) >"$work/$name.cpu"
}

# start LABEL BUILD PROGRAM ARGS...: runs it with the record preloaded, in a
# folder of its own (the game with its jump.wav and no save), until its
# window shows.
start() {
  local label=$1 build=$2 exe=$3
  shift 3
  local dir="$work/$label"
  mkdir -p "$dir"
  cp "$build/benchmarks/$exe" "$dir/$exe"
  [ -e "$build/jump.wav" ] && cp "$build/jump.wav" "$dir/"
  [ -e "$(dirname "$build")/jump.wav" ] && cp "$(dirname "$build")/jump.wav" "$dir/"
  PELVORA_BENCH_LOG="$dir/record" LD_PRELOAD="$(realpath "$build/benchmarks/libbench-frames-log.so")" \
    PELVORA_HOST=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/sound.raw" "$dir/$exe" "$@" >"$dir/out.log" 2>&1 &
  program=$!
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "$label: no window" >&2; cat "$dir/out.log" >&2; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 2
}

# Ends the program as closing its window does; its record is written then.
finish() {
  kill -TERM "$program"
  for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$program" 2>/dev/null || true
  wait "$program" || true
  program=
}

# The figure walks right from the start, then left and right across the
# start ledge, jumping on each way, for the phase's length and a little more:
# one xdotool run, so the keys keep their times on a busy machine.
walk() {
  local moves=(keydown Right sleep 0.6 keyup Right) i
  for i in $(seq $((seconds * 10 / 12 + 2))); do
    for way in Left Right; do
      moves+=(keydown "$way" sleep 0.25 keydown space sleep 0.3 keyup space sleep 0.05 keyup "$way")
    done
  done
  exec xdotool "${moves[@]}"
}

# measure SET: every program through its phases; their results are SET-LABEL-PHASE.
measure() {
  local set=$1 i=0 build
  start "$set-bare-every" "${builds[0]}" bench-frames-bare
  phase "$set-bare-every-run"
  finish
  start "$set-bare-20" "${builds[0]}" bench-frames-bare 20
  phase "$set-bare-20-run"
  finish
  for build in "${builds[@]}"; do
    i=$((i + 1))
    start "$set-game$i" "$build" bench-frames-game
    phase "$set-game$i-menu"
    # SPACE, held a while so a busy game still finds it down.
    xdotool keydown space sleep 0.2 keyup space
    sleep 2
    walk >/dev/null 2>&1 &
    walker=$!
    phase "$set-game$i-play"
    kill "$walker" 2>/dev/null
    wait "$walker" 2>/dev/null || true
    walker=
    xdotool keyup Right keyup Left keyup space 2>/dev/null || true
    finish
  done
}

# breaks FILE: the breaks in a sound output of 16-bit stereo frames.
breaks() {
  [ -s "$1" ] || { echo "-"; return; }
  od -An -v -t d2 -w4 "$1" | awk '
    { if ($1 == 0 && $2 == 0) { silent++; next }
      if (sounded && silent >= 256 && silent < 13230) found++
      silent = 0; sounded = 1 }
    END { print found + 0 }'
}

# report SET NAME LABEL PHASE INDEX: one line of figures from the program's record.
report() {
  local set=$1 name=$2 label=$3 phase=$4 index=$5
  local record="$work/$set-$label/record" cpu sound="-"
  cpu=$(cat "$work/$set-$label-$phase.cpu")
  [ "$phase" = play ] && sound=$(breaks "$work/$set-$label/sound.raw")
  awk -v name="$name" -v index_="$index" -v cpu="$cpu" -v ticks="$ticks" -v seconds="$seconds" \
      -v reference="${reference:-0}" -v sound="$sound" '
    # The median, 95th and 99th percentile of v[1..n] (sorted here; a few
    # thousand at most).
    function Quantiles(v, n,    i, j, x) {
      for (i = 2; i <= n; i++) { x = v[i]; j = i - 1; while (j >= 1 && v[j] > x) { v[j + 1] = v[j]; j-- } v[j + 1] = x }
      if (n == 0) return "    -     -     -"
      return sprintf("%5.1f %5.1f %5.1f", v[int(0.50 * (n - 1)) + 1], v[int(0.95 * (n - 1)) + 1], v[int(0.99 * (n - 1)) + 1])
    }
    $1 == "mark" { m++; at[m] = $2; here[m] = $3 }
    $1 == "present" { pn++; pt[pn] = $2; pnew[pn] = $3 }
    $1 == "pass" { sn++; st[sn] = $2 }
    END {
      from = at[2 * index_ - 1]; to = at[2 * index_]
      spent = (to - from) / 1e9
      own = cpu / ticks - (here[2 * index_] - here[2 * index_ - 1]) / 1e9
      share = 100 * own / spent
      presents = 0; fresh = 0; last = 0; lastNew = 0; all = 0; gaps = 0
      for (i = 1; i <= pn; i++) {
        if (pt[i] < from || pt[i] > to) continue
        presents++
        if (last) every[++all] = (pt[i] - last) / 1e6
        last = pt[i]
        if (!pnew[i]) continue
        fresh++
        if (lastNew) gap[++gaps] = (pt[i] - lastNew) / 1e6
        lastNew = pt[i]
      }
      passes = 0
      for (i = 1; i <= sn; i++) if (st[i] >= from && st[i] <= to) passes++
      ratio = reference > 0 ? sprintf("%5.2fx", share / reference) : "   - "
      passShare = passes ? sprintf("%5.2f", presents / passes) : "    -"
      printf "  %-20s %5.1f%% %s %5.1f %5.1f  %s  %s  %s  %s\n", name, share, ratio, presents / spent, fresh / spent,
             Quantiles(every, all), Quantiles(gap, gaps), passShare, sound
      if (reference == 0) print share > "/dev/stderr"
    }' "$record"
}

table() {
  local set=$1 heading=$2 i=0 build
  echo
  echo "$heading, $seconds s a phase"
  # The columns of the lines report prints.
  printf "  %-20s %6s %6s %5s %5s  %17s  %17s  %5s  %s\n" "" "CPU" "vs" "pre-" "new" "present intervals" \
    "new-picture ivals" "pre-" "sound"
  printf "  %-20s %6s %6s %5s %5s  %5s %5s %5s  %5s %5s %5s  %5s  %s\n" "" "" "bare" "sents" "pics" "med" "p95" "p99" \
    "med" "p95" "p99" "sents" "breaks"
  printf "  %-20s %6s %6s %5s %5s  %17s  %17s  %5s  %s\n" "" "" "every" "/s" "/s" "ms" "ms" "/pass" ""
  reference=0
  reference=$(report "$set" "bare, every frame" bare-every run 1 2>&1 >/dev/null)
  report "$set" "bare, every frame" bare-every run 1 2>/dev/null
  report "$set" "bare, 20 a second" bare-20 run 1 2>/dev/null
  for build in "${builds[@]}"; do
    i=$((i + 1))
    local which="game"
    [ ${#builds[@]} -gt 1 ] && which="game $i"
    report "$set" "$which, menu" "game$i" menu 1 2>/dev/null
    report "$set" "$which, playing" "game$i" play 2 2>/dev/null
  done
}

# The processors this script may run on, one number each.
processors() {
  local range
  for range in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
    seq "${range%-*}" "${range#*-}"
  done
}
cpus=($(processors))

measure quiet
# One busy loop on each of them but the first.
for cpu in "${cpus[@]:1}"; do
  taskset -c "$cpu" bash -c 'while :; do :; done' &
  busy+=($!)
done
measure loaded
for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
busy=()

echo "Frames on the SDL host under Xvfb (${builds[*]}), on processors $(echo "${cpus[*]}" | tr ' ' ',')"
table quiet "The machine as it is"
table loaded "With $((${#cpus[@]} - 1)) busy loops on the other processors"
