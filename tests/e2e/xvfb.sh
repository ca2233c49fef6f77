# The pieces the end-to-end scripts share: a private Xvfb screen, skipping
# when a tool is missing, stopping what was started, and failing with the
# logs of the run. Sourced; the script sets `work` (its run folder) and `ok`
# (1 once it passed), or `base` (the folder of its runs) for begin_run, and
# keeps its programs' process ids in xvfb_pid, wm_pid (the window manager,
# start_window_manager), demo_pid and, for other X clients it starts,
# helper_pids.

xvfb_pid=
wm_pid=
demo_pid=
helper_pids=()

# In CI (CI=true) a missing tool is a failure: the test must run there.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: $* (CI must run this test)"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

# begin_run SDL PREFIX TOOL...: skips unless SDL is ON (the SDL host is
# built) and every TOOL is installed, then makes the run folder (work, a new
# PREFIX.XXXXXX in base) and stops what the script started when it ends.
begin_run() {
  local sdl=$1 prefix=$2 tool
  shift 2
  [ "$sdl" = ON ] || skip "built without the SDL host"
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
  mkdir -p "$base"
  work=$(mktemp -d "$base/$prefix.XXXXXX") || exit 1
  ok=0
  trap cleanup EXIT
  trap 'exit 1' INT TERM
}

stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

cleanup() {
  local pid
  stop "$demo_pid"
  for pid in "${helper_pids[@]}"; do stop "$pid"; done
  stop "$wm_pid"
  stop "$xvfb_pid"
  if [ "$ok" = 1 ]; then
    rm -rf "$work"
  else
    echo "files of the failed run kept in $work"
  fi
}

# Prints the ends of the run's logs (and of the files named after the
# message) and ends the script.
fail() {
  echo "FAIL: $1"
  shift
  for log in "$work"/*.log "$@"; do
    [ -s "$log" ] || continue
    echo "--- $(basename "$log")"
    tail -n 40 "$log"
  done
  exit 1
}

# start_xvfb WxHxD: Xvfb picks a free display itself and writes its number
# once it accepts connections, so parallel runs do not collide. Sets display.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display number"
  display=":$(head -n 1 "$work/display")"
}

# start_window_manager: openbox on the display (as a desktop has one: it
# frames, places and focuses the windows, and shows them full-screen on
# request), once it has announced itself on the root window.
start_window_manager() {
  DISPLAY="$display" openbox --sm-disable >"$work/openbox.log" 2>&1 </dev/null &
  wm_pid=$!
  for _ in $(seq 100); do
    xprop -display "$display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "the window manager did not start"
    sleep 0.1
  done
  fail "the window manager did not announce itself"
}

# wait_demo_end WHAT [SECONDS]: until the demo has ended, within SECONDS
# (default step_timeout; else the script fails: "WHAT: the demo did not end");
# answers its exit code.
wait_demo_end() {
  local rc limit=${2:-$step_timeout}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$demo_pid" 2>/dev/null && fail "$1: the demo did not end"
  wait "$demo_pid"
  rc=$?
  demo_pid=
  return "$rc"
}
