/*
 * Sets and reads the headless host's clock, so that tests decide when time passes. Wall time is
 * not stored: it is the uptime plus wallOffsetNs, both in nanoseconds. Advancing the uptime
 * therefore moves both clocks, while setting either one outright recomputes the offset.
 */
#include "platform/testing/Clock.h"

#include "platform/host/Headless.h"

namespace Platform {

using Host::HeadlessClock;
using Host::TheHeadlessClock;

static_assert(VirtualClock::kCounterFrequency == Host::kVirtualCounterFrequency);

void VirtualClock::Reset() { TheHeadlessClock() = HeadlessClock(); }

void VirtualClock::SetUptimeNanoseconds(std::uint64_t ns) {
  HeadlessClock& c = TheHeadlessClock();
  // With offset 100 and uptime 50 the wall time is 150; setting the uptime to 20 makes the offset
  // 130, still 150 in all.
  const std::int64_t wall = c.wallOffsetNs + static_cast<std::int64_t>(c.uptimeNs);
  c.uptimeNs = ns;
  c.wallOffsetNs = wall - static_cast<std::int64_t>(ns);  // the wall clock stays where it was
}

std::uint64_t VirtualClock::UptimeNanoseconds() { return TheHeadlessClock().uptimeNs; }

void VirtualClock::SetUptimeMilliseconds(std::uint64_t ms) { SetUptimeNanoseconds(ms * 1000000u); }

void VirtualClock::Advance(std::uint64_t ns) { TheHeadlessClock().uptimeNs += ns; }

void VirtualClock::AdvanceMilliseconds(std::uint64_t ms) { Advance(ms * 1000000u); }

void VirtualClock::SetWallClock(std::int64_t unixSeconds, std::uint32_t microseconds) {
  HeadlessClock& c = TheHeadlessClock();
  // For 2 s and 5 microseconds at an uptime of 1 s, the offset becomes 1000005000 ns.
  c.wallOffsetNs = unixSeconds * 1000000000ll + static_cast<std::int64_t>(microseconds) * 1000 -
                   static_cast<std::int64_t>(c.uptimeNs);
}

void VirtualClock::SetCounterAvailable(bool available) { TheHeadlessClock().counterAvailable = available; }

void VirtualClock::SetAffinityReadable(bool readable) { TheHeadlessClock().affinityReadable = readable; }

void VirtualClock::SetAffinityMasks(DWORD_PTR processMask, DWORD_PTR systemMask) {
  TheHeadlessClock().processMask = processMask;
  TheHeadlessClock().systemMask = systemMask;
}

DWORD_PTR VirtualClock::ThreadAffinityMask() { return TheHeadlessClock().threadMask; }

int VirtualClock::ThreadAffinityCalls() { return TheHeadlessClock().affinityCalls; }

int VirtualClock::SleepCalls() { return TheHeadlessClock().sleepCalls; }

void VirtualClock::SetRefreshPeriod(std::uint64_t ns) { TheHeadlessClock().refreshPeriodNs = ns; }

}  // namespace Platform
