#!/usr/bin/env bash
# The frames of the SDL host under Xvfb, side by side with bare SDL loops of
# the same picture size (640 by 300) that upload and present their whole
# picture: one every frame, one 20 times a second, and two at the game's own
# rates of new pictures, 5 times a second (its menu) and 20 (playing), with
# SDL's audio device open in the game's format and kept fed. Of each program,
# in each phase: the processor time of its own process (all its threads, from
# /proc, less what the preloaded record spent), as a share of one core, against
# the bare loop of its rate (the menu against the 5 Hz loop, playing against
# the 20 Hz one, both with the audio, each measured before and after the
# games of the round and taken as the mean of the two) and against the bare
# loop that presents every frame; how often its main thread woke; presents
# and new pictures a second; the intervals between the presents that show a
# new picture (median, 95th and 99th percentile); and, of the game, the share
# of its main loop's passes that present, and the breaks in its sound (SDL's
# disk audio driver writes what it plays; a silent stretch of 256 frames to
# 0.3 s between sounding ones is a break). The game is measured idle in its
# title menu and while playing: SPACE starts a game, and xdotool walks the
# figure right and left with jumps. Each phase lasts SECONDS.
#
# A round runs every program once on the machine as it is and once with a
# busy loop on every processor but the first (the programs may run
# anywhere); the rounds follow one another, so the figures set side by side
# were measured interleaved. The tables give the median of the rounds, and
# of the ratios the range too. The processors are those the script may run
# on: under `taskset -c 4-7 benchmarks/frames/run.sh` everything stays on
# processors 4 to 7, and the busy loops hold 5 to 7; under `taskset -c 4`
# everything shares processor 4 and there are no busy loops. The machine's
# load average is shown as each round begins.
#
#   benchmarks/frames/run.sh [SECONDS [ROUNDS]] [BUILD...]
#
# SECONDS: default 20; ROUNDS: default 1. BUILD: build folders whose
# benchmarks/ hold bench-frames-game, bench-frames-bare and
# libbench-frames-log.so (default build/release); with several, the game of
# each is measured, one after the other in each round, beside the bare loops
# of the first.
set -euo pipefail
cd "$(dirname "$0")/../.."
number='^[0-9]+$'
seconds=20
rounds=1
if [ $# -gt 0 ] && [[ $1 =~ $number ]]; then
  seconds=$1
  shift
  if [ $# -gt 0 ] && [[ $1 =~ $number ]]; then
    rounds=$1
    shift
  fi
fi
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
  PELVORA_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$seconds" "$rounds" "${builds[@]}"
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
# The times the process's main thread gave up the processor or had it taken.
switches() {
  awk '/^voluntary_ctxt_switches/ {v = $2} /^nonvoluntary_ctxt_switches/ {n = $2} END {print v + n}' "/proc/$1/status"
}

# phase NAME: a phase of the program running now, marked in its record, its
# processor ticks kept in $work/NAME.cpu and its main thread's switches in
# $work/NAME.wakes.
phase() {
  local name=$1 from to woke
  kill -USR1 "$program"
  from=$(cpu_ticks "$program")
  woke=$(switches "$program")
  sleep "$seconds"
  to=$(cpu_ticks "$program")
  echo $(($(switches "$program") - woke)) >"$work/$name.wakes"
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
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$build/benchmarks/$exe" "$dir/$exe"
  [ -e "$build/jump.wav" ] && cp "$build/jump.wav" "$dir/"
  [ -e "$(dirname "$build")/jump.wav" ] && cp "$(dirname "$build")/jump.wav" "$dir/"
  PELVORA_BENCH_LOG="$dir/record" LD_PRELOAD="$(realpath "$build/benchmarks/libbench-frames-log.so")" \
    PELVORA_HOST=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/sound.raw" "$dir/$exe" "$@" >"$dir/out.log" 2>&1 &
  program=$!
  local window=
  # Up to 30 s: a start on a busy machine can take a while.
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    kill -0 "$program" 2>/dev/null && echo "$label: no window after 30 s" >&2 || echo "$label: ended before its window showed" >&2
    cat "$dir/out.log" >&2
    exit 1
  fi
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

# breaks FILE: the breaks in a sound output of 16-bit stereo frames.
breaks() {
  [ -s "$1" ] || { echo "-"; return; }
  od -An -v -t d2 -w4 "$1" | awk '
    { if ($1 == 0 && $2 == 0) { silent++; next }
      if (sounded && silent >= 256 && silent < 13230) found++
      silent = 0; sounded = 1 }
    END { print found + 0 }'
}

# figures SET ROUND NAME LABEL PHASE INDEX: one line of figures of the
# program's record, added to $work/figures: set, round, name (with _ for
# blanks), then the share of a core, wakes a second, presents and new
# pictures a second, the present and new-picture intervals (three each),
# presents a pass and sound breaks ("-" where there are none).
figures() {
  local set=$1 round=$2 name=$3 label=$4 phase=$5 index=$6
  local record="$work/$set-$label/record" cpu wakes sound="-"
  cpu=$(cat "$work/$set-$label-$phase.cpu")
  wakes=$(cat "$work/$set-$label-$phase.wakes")
  [ "$phase" = play ] && sound=$(breaks "$work/$set-$label/sound.raw")
  awk -v set="$set" -v round="$round" -v name="${name// /_}" -v index_="$index" -v cpu="$cpu" -v ticks="$ticks" \
      -v wakes="$wakes" -v sound="$sound" '
    # The median, 95th and 99th percentile of v[1..n] (sorted here; a few
    # thousand at most).
    function Quantiles(v, n,    i, j, x) {
      for (i = 2; i <= n; i++) { x = v[i]; j = i - 1; while (j >= 1 && v[j] > x) { v[j + 1] = v[j]; j-- } v[j + 1] = x }
      if (n == 0) return "- - -"
      return sprintf("%.1f %.1f %.1f", v[int(0.50 * (n - 1)) + 1], v[int(0.95 * (n - 1)) + 1], v[int(0.99 * (n - 1)) + 1])
    }
    $1 == "mark" { m++; at[m] = $2; here[m] = $3 }
    $1 == "present" { pn++; pt[pn] = $2; pnew[pn] = $3 }
    $1 == "pass" { sn++; st[sn] = $2 }
    END {
      from = at[2 * index_ - 1]; to = at[2 * index_]
      spent = (to - from) / 1e9
      own = cpu / ticks - (here[2 * index_] - here[2 * index_ - 1]) / 1e9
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
      printf "%s %s %s %.3f %.1f %.1f %.1f %s %s %s %s\n", set, round, name, 100 * own / spent, wakes / spent,
             presents / spent, fresh / spent, Quantiles(every, all), Quantiles(gap, gaps),
             passes ? sprintf("%.2f", presents / passes) : "-", sound
    }' "$record" >>"$work/figures"
}

# references SET ROUND WHEN: the bare loops the games are measured against,
# at the games' own rates with the audio, as "bare, 5/s, audio, WHEN" and
# "bare, 20/s, audio, WHEN".
references() {
  local set=$1 round=$2 when=$3
  start "$set-bare-5a-$when" "${builds[0]}" bench-frames-bare 5 audio
  phase "$set-bare-5a-$when-run"
  finish
  figures "$set" "$round" "bare, 5/s, audio, $when" "bare-5a-$when" run 1
  start "$set-bare-20a-$when" "${builds[0]}" bench-frames-bare 20 audio
  phase "$set-bare-20a-$when-run"
  finish
  figures "$set" "$round" "bare, 20/s, audio, $when" "bare-20a-$when" run 1
}

# mean_of SET ROUND NAME: the figures of NAME in the round, the means of
# those measured before and after the games (the intervals and the rest are
# those of before): the machine's load may drift while a round runs, and
# the games are measured against what the loop cost around them.
mean_of() {
  local set=$1 round=$2 name=${3// /_} line
  line=$(awk -v set="$set" -v round="$round" -v name="$name" '
    $1 == set && $2 == round && $3 == name ",_before" { n = split($0, before, " ") }
    $1 == set && $2 == round && $3 == name ",_after" { split($0, after, " ") }
    END {
      if (!n || !(4 in after)) exit
      before[3] = name
      for (f = 4; f <= 7; f++) before[f] = sprintf(f == 4 ? "%.3f" : "%.1f", (before[f] + after[f]) / 2)
      line = before[1]
      for (f = 2; f <= n; f++) line = line " " before[f]
      print line
    }' "$work/figures")
  [ -z "$line" ] || echo "$line" >>"$work/figures"
}

# measure SET ROUND: every program through its phases, their figures kept.
measure() {
  local set=$1 round=$2 i=0 build which
  start "$set-bare-every" "${builds[0]}" bench-frames-bare
  phase "$set-bare-every-run"
  finish
  figures "$set" "$round" "bare, every frame" bare-every run 1
  start "$set-bare-20" "${builds[0]}" bench-frames-bare 20
  phase "$set-bare-20-run"
  finish
  figures "$set" "$round" "bare, 20 a second" bare-20 run 1
  references "$set" "$round" before
  for build in "${builds[@]}"; do
    i=$((i + 1))
    which="game"
    [ ${#builds[@]} -gt 1 ] && which="game $i"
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
    figures "$set" "$round" "$which, menu" "game$i" menu 1
    figures "$set" "$round" "$which, playing" "game$i" play 2
  done
  references "$set" "$round" after
  mean_of "$set" "$round" "bare, 5/s, audio"
  mean_of "$set" "$round" "bare, 20/s, audio"
}

# table SET HEADING: the medians of the rounds' figures of the set, and the
# ranges of the ratios.
table() {
  local set=$1 heading=$2
  echo
  echo "$heading, $seconds s a phase, $rounds round(s): medians (ratios: median [lowest-highest])"
  printf "  %-26s %6s %-18s %-18s %5s %5s %5s  %17s  %17s  %5s  %s\n" "" "CPU" "vs bare of its" "vs bare every" \
    "main" "pre-" "new" "present intervals" "new-picture ivals" "pre-" "sound"
  printf "  %-26s %6s %-18s %-18s %5s %5s %5s  %5s %5s %5s  %5s %5s %5s  %5s  %s\n" "" "" "rate, audio" "frame" \
    "wakes" "sents" "pics" "med" "p95" "p99" "med" "p95" "p99" "sents" "breaks"
  printf "  %-26s %6s %-18s %-18s %5s %5s %5s  %17s  %17s  %5s  %s\n" "" "" "" "" "/s" "/s" "/s" "ms" "ms" "/pass" ""
  awk -v set="$set" '
    function Median(v, n,    i, j, x) {
      for (i = 2; i <= n; i++) { x = v[i]; j = i - 1; while (j >= 1 && v[j] > x) { v[j + 1] = v[j]; j-- } v[j + 1] = x }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    # The median and range of field f of the rows of name k: "-" when any is.
    function Column(k, f, format,    r, n, v, x) {
      n = 0
      for (r = 1; r <= rounds; r++) {
        if (!((k, r) in row)) continue
        split(row[k, r], x, " ")
        if (x[f] == "-") return "-"
        v[++n] = x[f]
      }
      return n ? sprintf(format, Median(v, n)) : "-"
    }
    function Ratio(k, reference,    r, n, v, x, y, lo, hi) {
      n = 0
      for (r = 1; r <= rounds; r++) {
        if (!((k, r) in row) || !((reference, r) in row)) continue
        split(row[k, r], x, " "); split(row[reference, r], y, " ")
        if (y[4] <= 0) continue
        v[++n] = x[4] / y[4]
        if (n == 1 || v[n] < lo) lo = v[n]
        if (n == 1 || v[n] > hi) hi = v[n]
      }
      return n ? sprintf("%.2fx [%.2f-%.2f]", Median(v, n), lo, hi) : "-"
    }
    function Breaks(k,    r, x, total, seen) {
      for (r = 1; r <= rounds; r++) {
        if (!((k, r) in row)) continue
        split(row[k, r], x, " ")
        if (x[15] == "-") continue
        total += x[15]; seen = 1
      }
      return seen ? total "" : "-"
    }
    $1 == set {
      if (!($3 in known)) { known[$3] = 1; order[++names] = $3 }
      row[$3, $2] = $0
      if ($2 > rounds) rounds = $2
    }
    END {
      for (i = 1; i <= names; i++) {
        k = order[i]
        reference = ""
        if (k ~ /,_menu$/) reference = "bare,_5/s,_audio"
        if (k ~ /,_playing$/) reference = "bare,_20/s,_audio"
        if (k ~ /^bare,_(5|20)\/s,_audio$/) reference = k
        name = k; gsub(/_/, " ", name)
        printf "  %-26s %5s%% %-18s %-18s %5s %5s %5s  %5s %5s %5s  %5s %5s %5s  %5s  %s\n", name, Column(k, 4, "%.1f"),
               reference == "" ? "-" : Ratio(k, reference), Ratio(k, "bare,_every_frame"), Column(k, 5, "%.0f"),
               Column(k, 6, "%.1f"), Column(k, 7, "%.1f"), Column(k, 8, "%.1f"), Column(k, 9, "%.1f"),
               Column(k, 10, "%.1f"), Column(k, 11, "%.1f"), Column(k, 12, "%.1f"), Column(k, 13, "%.1f"),
               Column(k, 14, "%.2f"), Breaks(k)
      }
    }' "$work/figures"
}

# The processors this script may run on, one number each.
processors() {
  local range
  for range in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
    seq "${range%-*}" "${range#*-}"
  done
}
cpus=($(processors))

loads=()
: >"$work/figures"
for round in $(seq "$rounds"); do
  loads+=("$(cut -d ' ' -f 1-3 /proc/loadavg)")
  measure quiet "$round"
  if [ ${#cpus[@]} -gt 1 ]; then
    # One busy loop on each of them but the first.
    for cpu in "${cpus[@]:1}"; do
      taskset -c "$cpu" bash -c 'while :; do :; done' &
      busy+=($!)
    done
    measure loaded "$round"
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
    wait "${busy[@]}" 2>/dev/null || true
    busy=()
  fi
done

echo "Frames on the SDL host under Xvfb (${builds[*]}), on processors $(echo "${cpus[*]}" | tr ' ' ',')"
for round in $(seq "$rounds"); do
  echo "  round $round: the machine's load average (1, 5, 15 min) as it began: ${loads[round - 1]}"
done
table quiet "The machine as it is"
[ ${#cpus[@]} -gt 1 ] && table loaded "With $((${#cpus[@]} - 1)) busy loops on the other processors"
exit 0
