#!/usr/bin/env bash
# Runs the framework demo on the SDL host under a private Xvfb screen with
# SDL's disk audio, presses space in its window with xdotool and checks that
# the demo saw the key through the input plug-in and that the audio file holds
# the demo's tone twice: once from the start, once from the key.
#
# usage: framework_demo.sh DEMO SDL(ON|OFF) WORKDIR
#
# Exit code 77 skips the test (outside CI).
set -u

demo=$1
sdl=$2
base=$3

step_timeout=30  # seconds for each wait: the window, the key, the end
# The tone is a square wave of +-6000 played at full volume, a tenth of a
# second long: about 2150 of its 4410 output frames hold +6000 exactly and as
# many -6000 (the rest are the ramps between the halves), so the two tones
# give about 4300 frames at each level where one tone alone gives about 2150.
level=6000
least_frames=4000

source "$(dirname "$0")/lib.sh"
begin_run "$sdl" framework Xvfb xdotool

start_xvfb 1024x768x24
export DISPLAY=$display
echo "Xvfb on $display"

PELVORA_HOST=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$demo" "$work" >"$work/demo.log" 2>&1 &
demo_pid=$!

alive() { kill -0 "$demo_pid" 2>/dev/null; }

until_true test -s "$work/ready" || fail "the demo did not get ready"
take_window "Framework Demo"
sleep 0.3

# Space held a fifth of a second, again until the demo ends on it.
deadline=$((SECONDS + step_timeout))
while alive && [ "$SECONDS" -lt "$deadline" ]; do
  xdo keydown space || fail "xdotool could not hold space"
  sleep 0.2
  xdo keyup space || fail "xdotool could not release space"
  for _ in $(seq 10); do
    alive || break
    sleep 0.1
  done
done
alive && fail "the demo did not end on space within $step_timeout s"
wait "$demo_pid"
rc=$?
demo_pid=
cat "$work/demo.log"
[ "$rc" -eq 0 ] || fail "the demo ended with exit code $rc"
grep -qF "key seen through the input plug-in" "$work/demo.log" || fail "the demo did not see the key"

# The output is 16-bit stereo: frames at the tone's level on both sides.
[ -s "$work/audio.raw" ] || fail "SDL wrote no audio file"
read -r high low < <(od -An -v -td2 -w4 "$work/audio.raw" |
  awk -v l="$level" '$1 == l && $2 == l { h++ } $1 == -l && $2 == -l { n++ } END { print h + 0, n + 0 }')
echo "audio: $high frames at +$level, $low at -$level"
[ "$high" -ge "$least_frames" ] && [ "$low" -ge "$least_frames" ] ||
  fail "the audio file does not hold the tone twice"
ok=1
echo "PASS"
