#include "platform/Time.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Errors.h"
#include "platform/host/Headless.h"

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;
constexpr std::uint64_t kVirtualStartUptime = 1000000000ull;  // 1 s
constexpr std::int64_t kVirtualStartWall = 1704067200;  // 2024-01-01 00:00:00 UTC

HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

struct ClockState {
  bool isVirtual = false;
  std::uint64_t uptimeNs = kVirtualStartUptime;
  // wall clock in nanoseconds since 1970 = wallOffsetNs + uptimeNs
  std::int64_t wallOffsetNs = kVirtualStartWall * kNsPerSecond - static_cast<std::int64_t>(kVirtualStartUptime);
  bool counterAvailable = true;
  bool affinityReadable = true;
  DWORD_PTR processMask = 0xF;
  DWORD_PTR systemMask = 0xF;
  DWORD_PTR threadMask = 0;
  int affinityCalls = 0;
  int sleepCalls = 0;
};

ClockState& State() {
  static ClockState state = [] {
    ClockState s;
    s.isVirtual = Platform::Host::CurrentHeadless() != nullptr;
    return s;
  }();
  return state;
}

ClockState& VirtualState() {
  ClockState& s = State();
  s.isVirtual = true;
  return s;
}

std::uint64_t UptimeNs() {
  const ClockState& s = State();
  if (s.isVirtual) return s.uptimeNs;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::int64_t WallNs() {
  const ClockState& s = State();
  if (s.isVirtual) return s.wallOffsetNs + static_cast<std::int64_t>(s.uptimeNs);
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b) != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

bool InRange(std::int64_t t) { return t >= kTime64Min && t < kTime64End; }

void SetAllFields(struct tm* fields, int value) {
  fields->tm_sec = fields->tm_min = fields->tm_hour = value;
  fields->tm_mday = fields->tm_mon = fields->tm_year = value;
  fields->tm_wday = fields->tm_yday = fields->tm_isdst = value;
}

DWORD_PTR RealSystemMask() {
  long n = sysconf(_SC_NPROCESSORS_CONF);
  if (n <= 0) n = 1;
  if (n >= 64) return ~DWORD_PTR{0};
  return (DWORD_PTR{1} << n) - 1;
}

DWORD_PTR MaskFromSet(const cpu_set_t& set) {
  DWORD_PTR mask = 0;
  for (int cpu = 0; cpu < 64; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR{1} << cpu;
  return mask;
}

void CopyAscii(WCHAR* dest, const char* text) {
  int i = 0;
  for (; text != nullptr && text[i] != 0 && i < 31; ++i) dest[i] = static_cast<unsigned char>(text[i]);
  dest[i] = 0;
}

}  // namespace

void GetLocalTime(LPSYSTEMTIME time) {
  if (time == nullptr) return;
  const std::int64_t ns = WallNs();
  const time_t seconds = static_cast<time_t>(FloorDiv(ns, kNsPerSecond));
  const std::int64_t rest = ns - static_cast<std::int64_t>(seconds) * kNsPerSecond;
  tzset();
  struct tm fields{};
  localtime_r(&seconds, &fields);
  time->wYear = static_cast<WORD>(fields.tm_year + 1900);
  time->wMonth = static_cast<WORD>(fields.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  time->wDay = static_cast<WORD>(fields.tm_mday);
  time->wHour = static_cast<WORD>(fields.tm_hour);
  time->wMinute = static_cast<WORD>(fields.tm_min);
  time->wSecond = static_cast<WORD>(fields.tm_sec);
  time->wMilliseconds = static_cast<WORD>(rest / 1000000);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  std::memset(info, 0, sizeof(*info));
  tzset();
  info->Bias = static_cast<LONG>(timezone / 60);
  CopyAscii(info->StandardName, tzname[0]);
  if (!daylight) return TIME_ZONE_ID_UNKNOWN;
  CopyAscii(info->DaylightName, tzname[1]);

  const time_t now = static_cast<time_t>(FloorDiv(WallNs(), kNsPerSecond));
  struct tm current{};
  localtime_r(&now, &current);
  // The daylight offset: from the current time when it is in daylight time,
  // otherwise from the first month of this year that is.
  struct tm probe = current;
  for (int month = 0; month < 12 && probe.tm_isdst <= 0; ++month) {
    struct tm mid{};
    mid.tm_year = current.tm_year;
    mid.tm_mon = month;
    mid.tm_mday = 15;
    mid.tm_hour = 12;
    mid.tm_isdst = -1;
    const time_t t = mktime(&mid);
    localtime_r(&t, &probe);
  }
  if (probe.tm_isdst > 0) info->DaylightBias = static_cast<LONG>(-probe.tm_gmtoff / 60 - info->Bias);
  return current.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  const ClockState& s = State();
  if (s.isVirtual) {
    if (!s.counterAvailable) {
      frequency->QuadPart = 0;
      return FALSE;
    }
    frequency->QuadPart = Platform::VirtualClock::kCounterFrequency;
    return TRUE;
  }
  frequency->QuadPart = kNsPerSecond;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  const ClockState& s = State();
  if (s.isVirtual) {
    if (!s.counterAvailable) {
      count->QuadPart = 0;
      return FALSE;
    }
    count->QuadPart = static_cast<LONGLONG>(s.uptimeNs / (kNsPerSecond / Platform::VirtualClock::kCounterFrequency));
    return TRUE;
  }
  count->QuadPart = static_cast<LONGLONG>(UptimeNs());
  return TRUE;
}

DWORD timeGetTime() { return static_cast<DWORD>(UptimeNs() / 1000000u); }

DWORD GetTickCount() { return static_cast<DWORD>(UptimeNs() / 1000000u); }

void Sleep(DWORD milliseconds) {
  ClockState& s = State();
  if (s.isVirtual) {
    ++s.sleepCalls;
    s.uptimeNs += static_cast<std::uint64_t>(milliseconds) * 1000000u;
    return;
  }
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
  if (processMask == nullptr || systemMask == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const ClockState& s = State();
  if (s.isVirtual) {
    if (!s.affinityReadable) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    *processMask = s.processMask;
    *systemMask = s.systemMask;
    return TRUE;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) {
    SetLastError(PlatformErrorFromErrno(errno));
    return FALSE;
  }
  *processMask = MaskFromSet(set);
  *systemMask = RealSystemMask();
  return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  if (thread != kCurrentThread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  ClockState& s = State();
  if (s.isVirtual) {
    ++s.affinityCalls;
    if (mask == 0 || (mask & ~s.systemMask) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const DWORD_PTR previous = s.threadMask != 0 ? s.threadMask : s.processMask;
    s.threadMask = mask;
    return previous;
  }
  if (mask == 0 || (mask & ~RealSystemMask()) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  cpu_set_t previous;
  CPU_ZERO(&previous);
  if (sched_getaffinity(0, sizeof(previous), &previous) != 0) {
    SetLastError(PlatformErrorFromErrno(errno));
    return 0;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 64; ++cpu)
    if ((mask >> cpu) & 1u) CPU_SET(cpu, &set);
  if (sched_setaffinity(0, sizeof(set), &set) != 0) {  // 0: the calling thread
    SetLastError(PlatformErrorFromErrno(errno));
    return 0;
  }
  return MaskFromSet(previous);
}

std::int64_t _mktime64(struct tm* fields) {
  if (fields == nullptr) return -1;
  struct tm work = *fields;
  tzset();
  errno = 0;
  const time_t t = mktime(&work);
  if ((t == static_cast<time_t>(-1) && errno != 0) || !InRange(t)) return -1;
  *fields = work;
  return t;
}

std::int64_t _mkgmtime64(struct tm* fields) {
  if (fields == nullptr) return -1;
  struct tm work = *fields;
  errno = 0;
  const time_t t = timegm(&work);
  if ((t == static_cast<time_t>(-1) && errno != 0) || !InRange(t)) return -1;
  *fields = work;
  return t;
}

errno_t _localtime64_s(struct tm* fields, const std::int64_t* seconds) {
  if (fields == nullptr) return EINVAL;
  if (seconds == nullptr || !InRange(*seconds)) {
    SetAllFields(fields, -1);
    return EINVAL;
  }
  const time_t t = static_cast<time_t>(*seconds);
  tzset();
  struct tm work{};
  if (localtime_r(&t, &work) == nullptr) {
    SetAllFields(fields, -1);
    return EINVAL;
  }
  *fields = work;
  return 0;
}

errno_t _gmtime64_s(struct tm* fields, const std::int64_t* seconds) {
  if (fields == nullptr) return EINVAL;
  if (seconds == nullptr || !InRange(*seconds)) {
    SetAllFields(fields, -1);
    return EINVAL;
  }
  const time_t t = static_cast<time_t>(*seconds);
  struct tm work{};
  if (gmtime_r(&t, &work) == nullptr) {
    SetAllFields(fields, -1);
    return EINVAL;
  }
  *fields = work;
  return 0;
}

namespace Platform {

void VirtualClock::Reset() {
  ClockState& s = VirtualState();
  s = ClockState();
  s.isVirtual = true;
}

void VirtualClock::SetUptimeNanoseconds(std::uint64_t ns) {
  ClockState& s = VirtualState();
  const std::int64_t wall = s.wallOffsetNs + static_cast<std::int64_t>(s.uptimeNs);
  s.uptimeNs = ns;
  s.wallOffsetNs = wall - static_cast<std::int64_t>(ns);  // the wall clock stays where it was
}

std::uint64_t VirtualClock::UptimeNanoseconds() { return VirtualState().uptimeNs; }

void VirtualClock::SetUptimeMilliseconds(std::uint64_t ms) { SetUptimeNanoseconds(ms * 1000000u); }

void VirtualClock::Advance(std::uint64_t ns) { VirtualState().uptimeNs += ns; }

void VirtualClock::AdvanceMilliseconds(std::uint64_t ms) { Advance(ms * 1000000u); }

void VirtualClock::SetWallClock(std::int64_t unixSeconds, std::uint32_t microseconds) {
  ClockState& s = VirtualState();
  s.wallOffsetNs = unixSeconds * kNsPerSecond + static_cast<std::int64_t>(microseconds) * 1000 -
                   static_cast<std::int64_t>(s.uptimeNs);
}

void VirtualClock::SetCounterAvailable(bool available) { VirtualState().counterAvailable = available; }

void VirtualClock::SetAffinityReadable(bool readable) { VirtualState().affinityReadable = readable; }

void VirtualClock::SetAffinityMasks(DWORD_PTR processMask, DWORD_PTR systemMask) {
  ClockState& s = VirtualState();
  s.processMask = processMask;
  s.systemMask = systemMask;
}

DWORD_PTR VirtualClock::ThreadAffinityMask() { return VirtualState().threadMask; }

int VirtualClock::ThreadAffinityCalls() { return VirtualState().affinityCalls; }

int VirtualClock::SleepCalls() { return VirtualState().sleepCalls; }

}  // namespace Platform
