// A benchmark that times a piece of work and what it is measured against in
// turn, one of each every iteration (their order swapping from one iteration
// to the next), so that both see the same machine at the same moments. The
// benchmark's time is the work's; the counter `name` is the work's median
// time over the reference's. `prepare` runs before each pair, untimed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace Bench {

inline double Median(std::vector<double>& times) {
  if (times.empty()) return 0.0;
  const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  return *middle;
}

// The benchmark must be registered with UseManualTime().
template <class Prepare, class Work, class Reference>
void SideBySide(benchmark::State& state, const char* name, Prepare&& prepare, Work&& work, Reference&& reference) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  std::vector<double> works, references;
  bool workFirst = true;
  for (auto _ : state) {
    prepare();
    double workTime, referenceTime;
    if (workFirst) {
      const Clock::time_point a = Clock::now();
      work();
      const Clock::time_point b = Clock::now();
      reference();
      const Clock::time_point c = Clock::now();
      workTime = seconds(a, b);
      referenceTime = seconds(b, c);
    } else {
      const Clock::time_point a = Clock::now();
      reference();
      const Clock::time_point b = Clock::now();
      work();
      const Clock::time_point c = Clock::now();
      referenceTime = seconds(a, b);
      workTime = seconds(b, c);
    }
    workFirst = !workFirst;
    state.SetIterationTime(workTime);
    works.push_back(workTime);
    references.push_back(referenceTime);
  }
  const double referenceMedian = Median(references);
  state.counters[name] = referenceMedian > 0 ? Median(works) / referenceMedian : 0.0;
}

}  // namespace Bench
