// How the cost of a piece of work grows with its size. Each figure is the
// quickest of a few runs, and sizes are compared with each other in the same
// process, so the speed of the machine and its load cancel out: four times the
// input costs about four times as long when the work is linear and sixteen
// times when it grows with the square.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace TestGrowth {

// Puts the machine back into the same state before a timed run: the caches
// hold nothing of the runs before (a buffer larger than the last-level cache
// is written over) and the heap keeps no free memory from them (the C
// library gives it back to the system). Otherwise the runs of a small size
// find their data cached and their memory mapped by the runs before them,
// while a large size, which needs more than any earlier run held, pays for
// both, and a linear cost looks as if it grew faster.
inline void StartFromCold() {
  static std::vector<unsigned char>& sweep = *[] {
    std::size_t bytes = std::size_t{64} << 20;
#if defined(__GLIBC__) && defined(_SC_LEVEL3_CACHE_SIZE)
    const long cache = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (cache > 0) bytes = std::max(bytes, 2 * static_cast<std::size_t>(cache));
#endif
    return new std::vector<unsigned char>(bytes);
  }();
  static unsigned char stamp = 0;
  std::memset(sweep.data(), ++stamp, sweep.size());
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// The quickest of `runs` runs of `work`, in seconds; with fromCold, each run
// starts from the state StartFromCold makes.
inline double QuickestSeconds(const std::function<void()>& work, int runs = 3, bool fromCold = false) {
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    if (fromCold) StartFromCold();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = run == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

// Four times the size of a linear walk: well under the sixteen of a square.
constexpr double kLinearBoundForFourTimes = 9.0;

// The cost of `work` at `large` over its cost at `small` (quickest runs each,
// every run from cold). A comparison that comes out above the linear bound is
// made again, up to three times in all, and the lowest ratio counts: another
// program taking the machine during one run makes a linear cost look steeper
// now and then, while a cost that grows with the square is steep every time.
inline double CostRatio(const std::function<void(std::size_t)>& work, std::size_t small, std::size_t large,
                        int smallRuns = 3, int largeRuns = 2) {
  double lowest = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double little = QuickestSeconds([&] { work(small); }, smallRuns, true);
    const double big = QuickestSeconds([&] { work(large); }, largeRuns, true);
    const double ratio = big / std::max(little, 1e-6);
    lowest = attempt == 0 ? ratio : std::min(lowest, ratio);
    if (lowest < kLinearBoundForFourTimes) break;
  }
  return lowest;
}

}  // namespace TestGrowth
