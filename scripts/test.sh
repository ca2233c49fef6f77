#!/usr/bin/env bash
# Installs what is needed, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer (with clang, so that the same tree also holds
# the libFuzzer targets), and runs every test; the growth tests also run in
# the optimised build.
set -euo pipefail
cd "$(dirname "$0")/.."

# stage NAME COMMAND...: runs a stage of the run; the time of each stage and
# of the whole run is written when the run ends, however it ends.
stage_times=()
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  stage_times+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
  return "$status"
}
write_times() {
  echo "Stage times:"
  printf '  %s\n' "${stage_times[@]}"
  printf '  %5d s  the whole run\n' "$SECONDS"
}
trap write_times EXIT

stage setup scripts/setup.sh
jobs=$(nproc)
# Every C and C++ source is in the house style (.clang-format): checked
# first, as it takes seconds.
stage "house style" env PELVORA_JOBS="$jobs" scripts/check-format.sh
# The tests that run optimised programs (the whole kept route) and install
# the product use the optimised tree that this script builds below.
stage "configure asan" cmake --preset asan -DPELVORA_OPTIMISED_TREE="$PWD/build/release"
stage "build asan" cmake --build --preset asan -j "$jobs"
# The optimised build (what scripts/play.sh starts, with the benchmarks) must
# build warning-free as well: the optimiser warns about things others do not.
stage "configure release" cmake --preset release
stage "build release" cmake --build --preset release -j "$jobs"
# It also holds the growth tests (tests/support/Growth.h users) in one
# program: the player's allocator and the optimiser change what grows how.
stage "growth tests (release)" ctest --preset release

# The variant without the SDL host must configure and build warning-free:
# there the SDL host's library does not exist, and the layer, the core and
# the programs that need no window are the same code without it. The layer,
# the core, the graphics and the asset compiler (a program that runs without
# a display) are built plainly, without sanitizers or optimiser, in batches.
stage "configure without SDL" cmake -S . -B build/nosdl -G Ninja -DPELVORA_WITH_SDL=OFF -DPELVORA_WERROR=ON \
  -DPELVORA_BUILD_TESTS=OFF -DPELVORA_BUILD_BATCHES=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG= \
  -DCMAKE_CXX_FLAGS_DEBUG=
stage "build without SDL" cmake --build build/nosdl -j "$jobs" --target pelvora-assets

# Fuzz stage: every fuzz/fuzz_<name>.cpp (built by the sanitizer build above)
# runs for a short fixed time, writing what it finds to a corpus in the build
# folder and starting from the seeds in fuzz/corpus/<name>/ where there are
# any; a report (crash, leak, sanitizer finding, timeout) fails the run.
# fuzz/<name>.options holds the target's own libFuzzer flags (such as
# -max_len for a reader that takes large inputs).
# Each runs 2 s from its seeds (PELVORA_FUZZ_SECONDS); longer runs are made by
# hand with the same command.
fuzz_seconds=${PELVORA_FUZZ_SECONDS:-2}
fuzz_targets=()
for src in fuzz/fuzz_*.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  fuzz_targets+=("$name")
done
if [ ${#fuzz_targets[@]} -gt 0 ]; then
  # The targets run side by side, as many at a time as there are cores; each
  # one's output goes to its log, shown whole when it reports something.
  fuzz_one() {
    local name=$1 seconds=$2
    local corpus="build/asan/fuzz/corpus/$name" artifacts="build/asan/fuzz/artifacts/$name/"
    local log="build/asan/fuzz/$name.log"
    local options=() seeds=()
    mkdir -p "$corpus" "$artifacts"
    [ -f "fuzz/$name.options" ] && read -r -a options < "fuzz/$name.options"
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    # libFuzzer stops once more whole seconds than its limit have passed, so
    # a limit one below the wanted time gives a run of that time.
    local limit=$((seconds > 1 ? seconds - 1 : 1))
    if "build/asan/fuzz/$name" -max_total_time="$limit" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts" -print_final_stats=1 "${options[@]}" "$corpus" "${seeds[@]}" > "$log" 2>&1; then
      echo "Fuzzed $name for ${seconds}s: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, clean"
    else
      echo "Fuzzing $name reported a fault:"
      cat "$log"
      return 1
    fi
  }
  export -f fuzz_one
  fuzz_all() {
    printf '%s\n' "${fuzz_targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1" "$2"' _ {} "$fuzz_seconds"
  }
  stage fuzzing fuzz_all
fi

# The unit and end-to-end tests run last, so the run ends with their summary
# (and the stage times).
stage "tests (asan)" ctest --preset asan -j "$jobs"
