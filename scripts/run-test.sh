#!/usr/bin/env bash
# Builds what some tests need in a tree of a preset, and runs them:
#
#   scripts/run-test.sh game                  # the fast tests of a subsystem (a folder of tests/)
#   scripts/run-test.sh TileRules             # the tests of a suite
#   scripts/run-test.sh TileRules.HeartThenWallCollectsTheHeartAndFails
#   scripts/run-test.sh 'XMLReader.*Sibling*' # a GoogleTest filter
#   scripts/run-test.sh e2e.png_convert       # a CTest case, or a group of them (build, install, e2e)
#
# A subsystem: its test program is built and its cases run through CTest,
# the slow ones left out. A CTest case or group: its test program is built
# (the whole tree for the other checks) and the cases run, slow or not. A
# name: the test programs that hold its suite are built (all of them when
# the suite is a pattern), and each one that has tests of that name runs
# them, in the work folder and environment CTest gives it; a parameterised
# test is found by its name without its instances' prefix and suffix.
# Further arguments go to CTest, or to the test programs (--gtest_repeat=20).
# The tree is that of PELVORA_PRESET, else the first configured of the
# working tree (debug) and the asan tree, else the working tree, configured
# first; PELVORA_JOBS is the number of jobs of the build and of CTest (by
# default all cores).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ "$1" = "-h" ] || [ "$1" = "--help" ]; then
  sed -n '2,/^set -euo/p' "$0" | sed -n 's/^# \{0,1\}//p' >&2
  exit 2
fi
what=$1
shift
source scripts/lib/tree.sh
pelvora_tree debug asan
programs=$tree/tests/TestPrograms.txt
if [ ! -f "$programs" ]; then
  echo "$tree has no test programs (the $preset preset builds none); use PELVORA_PRESET=debug or asan" >&2
  exit 2
fi

# A subsystem: its program, then its cases.
if grep -q "^$what	" "$programs"; then
  cmake --build --preset "$preset" -j "$jobs" --target "test_$what"
  exec ctest --preset "$preset" -j "$jobs" -L "^$what\$" -LE slow "$@"
fi

# A CTest case, or a group of cases: built with the test program of a case
# of one, else with the whole tree.
cases=$(ctest --test-dir "$tree" -N | sed -n 's/^ *Test *#[0-9]*: //p')
if grep -qxF -- "$what" <<<"$cases"; then
  selection=(-R "^${what//./\\.}\$")
elif [[ $what != *.* ]] && grep -q "^$what\." <<<"$cases"; then
  selection=(-L "^$what\$")
fi
if [ -n "${selection+set}" ]; then
  if grep -q "^${what%%.*}	" "$programs"; then
    cmake --build --preset "$preset" -j "$jobs" --target "test_${what%%.*}"
  else
    cmake --build --preset "$preset" -j "$jobs"
  fi
  exec ctest --preset "$preset" -j "$jobs" "${selection[@]}" -LE '^$' "$@"
fi

# A name: Suite, Suite.Name, or a filter of GoogleTest's own.
if [[ $what == *[*?:]* || $what == -* ]]; then
  filter=$what
else
  # Parameterised tests are named Instances/Suite.Name/Parameter.
  filter="$what:$what.*:*/$what:*/$what/*:*/$what.*"
fi
suite=${what%%.*}
folders=()
while IFS=$'\t' read -r folder _; do
  if [[ $suite == *[*?:-]* ]] ||
    grep -rqE "^\s*(TEST|TEST_F|TEST_P)\(\s*$suite\s*," "tests/$folder" --include='*.cpp'; then
    folders+=("$folder")
  fi
done < "$programs"
if [ ${#folders[@]} -eq 0 ]; then
  echo "No test program of $tree holds a suite $suite" >&2
  exit 1
fi
targets=()
for folder in "${folders[@]}"; do targets+=("test_$folder"); done
cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}"

ran=0
status=0
for folder in "${folders[@]}"; do
  IFS=$'\t' read -r -a entry < <(grep "^$folder	" "$programs")
  program=${entry[1]} work=${entry[2]}
  environment=("${entry[@]:3}")
  listed=$(cd "$work" && env "${environment[@]}" "$program" --gtest_list_tests --gtest_filter="$filter" |
    grep -c '^ ' || true)
  [ "$listed" -gt 0 ] || continue
  ran=$((ran + listed))
  echo "== $(basename "$program"): $listed test(s)"
  (cd "$work" && env "${environment[@]}" "$program" --gtest_filter="$filter" "$@") || status=$?
done
if [ "$ran" -eq 0 ]; then
  echo "No test of $tree is named $what" >&2
  exit 1
fi
exit "$status"
