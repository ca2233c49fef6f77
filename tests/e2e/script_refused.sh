#!/usr/bin/env bash
# The real game executable on the headless host with an input script it
# cannot play: the start of the layer refuses it, so the game ends at once
# with exit code 1, and standard error says why.
#
#   script_refused.sh PELVORA WORK_DIR
set -euo pipefail
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
printf '5 jump A\n' >"$work/unknown.script"
printf '5 press NOSUCHKEY\n' >"$work/key.script"
# The script, and what standard error says of it.
cases=(
  "$work/missing.script|Scripted run: cannot read the script $work/missing.script"
  "$work/unknown.script|Scripted run: $work/unknown.script:1: unknown command \"jump\""
  "$work/key.script|Scripted run: $work/key.script:1: unknown key \"NOSUCHKEY\""
)
failed=0
for case in "${cases[@]}"; do
  script=${case%%|*} said=${case#*|}
  status=0
  # A game that does not refuse the script plays without it: the time limit
  # ends that run.
  PELVORA_HOST=headless PELVORA_SCRIPT="$script" PELVORA_FRAMES="$work/frames" \
    timeout 30 "$game" 2>"$work/stderr" >/dev/null || status=$?
  if [ "$status" -ne 1 ]; then
    echo "FAIL: $script: exit code $status, not 1" >&2
    failed=1
  fi
  if ! grep -qxF "$said" "$work/stderr"; then
    echo "FAIL: $script: standard error does not say: $said" >&2
    sed 's/^/  | /' "$work/stderr" >&2
    failed=1
  fi
done
exit "$failed"
