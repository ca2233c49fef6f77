#!/usr/bin/env bash
# Installs what is needed, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
# The optimised build (what scripts/play.sh starts, with the benchmarks) must
# build warning-free as well: the optimiser warns about things others do not.
cmake --preset release
cmake --build --preset release -j "$jobs"

# The variant without the SDL host must configure, and the code that differs
# in it (the layer and the end-to-end programs) must build warning-free.
cmake --preset asan -B build/nosdl -DPELVORA_WITH_SDL=OFF
cmake --build build/nosdl -j "$jobs" --target platform e2e_window_demo e2e_input_demo

# Fuzz stage: every fuzz/fuzz_<name>.cpp runs for a short fixed time from an
# empty corpus in the build folder; a report (crash, leak, sanitizer finding,
# timeout) fails the run.
fuzz_seconds=${PELVORA_FUZZ_SECONDS:-10}
fuzz_targets=()
for src in fuzz/fuzz_*.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  fuzz_targets+=("$name")
done
if [ ${#fuzz_targets[@]} -gt 0 ]; then
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs" --target "${fuzz_targets[@]}"
  for name in "${fuzz_targets[@]}"; do
    corpus="build/fuzz/corpus/$name"
    artifacts="build/fuzz/artifacts/$name/"
    mkdir -p "$corpus" "$artifacts"
    echo "Fuzzing $name for ${fuzz_seconds}s"
    "build/fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus"
  done
fi

# The unit and end-to-end tests run last, so the run ends with their summary.
ctest --preset asan -j "$jobs"
