# Runs the real game executable on the headless host twice with the same
# input script, each run in an application folder of its own, and fails
# unless both end with exit code 0. Sourced.
#
#   play_twice PELVORA SCRIPT WORK_DIR
# leaves WORK_DIR/a and WORK_DIR/b, each with app/ (the application folder)
# and frames/ (the run's frames and run.txt).
play_twice() {
  local game=$1 script=$2 work=$3 run app status
  rm -rf "$work"
  for run in a b; do
    app="$work/$run/app"
    mkdir -p "$app"
    # The application folder is the executable's own: each run gets its own.
    cp -l "$game" "$app/pelvora" 2>/dev/null || cp "$game" "$app/pelvora"
    status=0
    PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/$run/frames" \
      "$app/pelvora" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "run $run: exit code $status" >&2
      exit 1
    fi
  done
}
