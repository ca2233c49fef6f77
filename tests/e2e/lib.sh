# What the scripts that drive a demo program through its steps share, on top
# of xvfb.sh: waiting for the demo's step markers, dumping the screen until
# CHECK agrees, and playing the demo's window with xdotool. Sourced.
#
# The script sets `run` (the folder the demo writes its markers to and where
# the dumps go), `check` (e2e_screen_check), `step_timeout` (seconds for the
# demo to reach a step) and `capture_tries` (dumps of a step, 0.25 s apart,
# before it counts as wrong). Every wait ends: nothing here waits for a
# window, a key or the demo without a time limit.

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

xdotool_limit=10  # seconds for one xdotool command

# until_true CMD...: runs CMD every 0.1 s until it succeeds; fails when the
# demo has ended or step_timeout has passed first.
until_true() {
  for _ in $(seq $((step_timeout * 10))); do
    "$@" && return 0
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Prints a file once it has something in it.
print_written() {
  [ -s "$1" ] && cat "$1"
}

# Waits for the demo to reach a step; answers the window title it wrote.
wait_step() {
  until_true print_written "$run/ready-$1"
}

# Dumps the window by its title, or the whole screen for KIND fullscreen.
dump_screen() {
  local kind=$1 title=$2 dump=$3
  if [ "$kind" = fullscreen ]; then
    xwd -silent -display "$display" -root -out "$dump" 2>"$run/xwd.err"
  else
    xwd -silent -display "$display" -name "$title" -nobdrs -out "$dump" 2>"$run/xwd.err"
  fi
}

# check_step NAME KIND TITLE: dumps the screen as NAME.xwd until CHECK finds
# the KIND picture in it or the tries are used up.
check_step() {
  local step=$1 kind=$2 title=$3
  local dump="$run/$step.xwd"
  for _ in $(seq "$capture_tries"); do
    if dump_screen "$kind" "$title" "$dump" && "$check" "$dump" "$kind" >"$run/check.out" 2>&1; then
      cat "$run/check.out"
      return 0
    fi
    sleep 0.25
  done
  cat "$run/xwd.err" "$run/check.out" 2>/dev/null
  return 1
}

# Runs xdotool with a time limit, its complaints in the run's xdotool.log.
xdo() {
  timeout "$xdotool_limit" xdotool "$@" 2>>"$work/xdotool.log"
}

# Prints the X window of that exact title, if there is one.
print_window() {
  local window
  window=$(xdo search --name "^$1\$" | head -n 1)
  [ -n "$window" ] && echo "$window"
}

# find_window TITLE: answers the X window of that exact title.
find_window() {
  until_true print_window "$1"
}

# Without a window manager the focus is given directly.
focus_window() {
  xdo windowfocus --sync "$1"
}

# take_window TITLE [ENDED]: finds the X window of that exact title (sets
# window) and gives it the focus, or fails the script; ENDED is the failure
# when the demo ends first.
take_window() {
  window=$(find_window "$1") || {
    kill -0 "$demo_pid" 2>/dev/null || fail "${2:-the demo ended before its window showed}"
    fail "no X window is called \"$1\""
  }
  focus_window "$window" || fail "the window did not take the focus"
}

# has_size WINDOW WIDTH HEIGHT: the X server gives the window that size.
has_size() {
  timeout "$xdotool_limit" xwininfo -display "$display" -id "$1" >"$run/xwininfo.out" 2>&1 &&
    grep -qE "^ *Width: $2\$" "$run/xwininfo.out" && grep -qE "^ *Height: $3\$" "$run/xwininfo.out"
}

# wait_window_size WINDOW WIDTH HEIGHT: until the window has that size.
wait_window_size() {
  until_true has_size "$@" && return 0
  grep -E "Width|Height" "$run/xwininfo.out" 2>/dev/null
  return 1
}

press() {
  xdo key --delay 100 "$@" || fail "xdotool could not press $*"
}

# Types a line of text and Enter.
type_line() {
  xdo type --delay 100 "$1" || fail "xdotool could not type \"$1\""
  press Return
}

# Alt+Enter with Alt held a while around Enter, so a busy program still finds
# it down when it reads the keyboard.
alt_enter() {
  xdo keydown alt || fail "xdotool could not hold Alt"
  sleep 0.5
  press Return
  sleep 0.5
  xdo keyup alt || fail "xdotool could not release Alt"
}

# has_line FILE LINE: FILE holds exactly that line.
has_line() {
  grep -qxF -- "$2" "$1" 2>/dev/null
}

# wait_line FILE LINE: until FILE holds exactly that line.
wait_line() {
  until_true has_line "$@"
}
