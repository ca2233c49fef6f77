// How the cost of a piece of work grows with its size. Each figure is the
// quickest of a few runs, and sizes are compared with each other in the same
// process, so the speed of the machine and its load cancel out: four times the
// input costs about four times as long when the work is linear and sixteen
// times when it grows with the square.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>

namespace TestGrowth {

// The quickest of `runs` runs of `work`, in seconds.
inline double QuickestSeconds(const std::function<void()>& work, int runs = 3) {
  double best = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = run == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

// The cost of `work` at `large` over its cost at `small` (quickest runs each).
inline double CostRatio(const std::function<void(std::size_t)>& work, std::size_t small, std::size_t large,
                        int smallRuns = 3, int largeRuns = 2) {
  const double little = QuickestSeconds([&] { work(small); }, smallRuns);
  const double big = QuickestSeconds([&] { work(large); }, largeRuns);
  return big / std::max(little, 1e-6);
}

// Four times the size of a linear walk: well under the sixteen of a square.
constexpr double kLinearBoundForFourTimes = 9.0;

}  // namespace TestGrowth
