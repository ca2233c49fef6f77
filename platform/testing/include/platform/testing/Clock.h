// Test control of the headless host's virtual clock. The performance counter
// runs at kCounterFrequency ticks per second; the millisecond clock and the
// counter are both derived from one count of nanoseconds since the clock's
// start.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace Platform {

struct VirtualClock {
  static constexpr std::int64_t kCounterFrequency = 10000000;

  // Puts the clock back to its start: 1 s of uptime, wall clock
  // 2024-01-01 00:00:00 UTC, counter available, affinity masks readable with
  // process and system mask 0b1111, no thread mask set, no display refresh.
  static void Reset();
  static void SetUptimeNanoseconds(std::uint64_t ns);
  static std::uint64_t UptimeNanoseconds();
  // Uptime in milliseconds; values near 2^32 make the millisecond clock wrap.
  static void SetUptimeMilliseconds(std::uint64_t ms);
  static void Advance(std::uint64_t ns);
  static void AdvanceMilliseconds(std::uint64_t ms);
  // The wall clock as seconds and microseconds since 1970 UTC; it moves
  // together with the uptime.
  static void SetWallClock(std::int64_t unixSeconds, std::uint32_t microseconds = 0);
  // When false, QueryPerformanceFrequency and QueryPerformanceCounter fail.
  static void SetCounterAvailable(bool available);
  // When false, GetProcessAffinityMask fails.
  static void SetAffinityReadable(bool readable);
  static void SetAffinityMasks(DWORD_PTR processMask, DWORD_PTR systemMask);
  // The mask last given to SetThreadAffinityMask (0 when none was set).
  static DWORD_PTR ThreadAffinityMask();
  // How often SetThreadAffinityMask and Sleep were called since Reset.
  static int ThreadAffinityCalls();
  static int SleepCalls();
  // The headless display refreshes every `ns` nanoseconds (at the multiples
  // of the uptime), and a frame that shows nothing new waits for its next
  // refresh, moving the clock on; 0, as at the start: it has no refresh, and
  // nothing waits for one.
  static void SetRefreshPeriod(std::uint64_t ns);
};

}  // namespace Platform
