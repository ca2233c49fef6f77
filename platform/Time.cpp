/*
 * Provides the Win32 clock, sleep and affinity calls and the 64-bit C time conversions. Clock
 * readings, waits and affinity go to the current host, asked for anew on each call, while time
 * zone rules and calendar arithmetic come from the C library. Wall time arrives in nanoseconds
 * since 1970 and is cut to seconds with FloorDiv before it is broken down. The conversions work on
 * a copy of the fields and write it back only on success.
 */
#include "platform/Time.h"

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"
#include "platform/host/Host.h"
#include "platform/internal/AudioOutput.h"
#include "platform/internal/Fail.h"

using Platform::Internal::Fail;

namespace {

using Platform::Host::kNsPerSecond;

// Fixed pseudo handles, recognized by comparing their value; nothing is opened for them.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

std::uint64_t UptimeNs() { return Platform::Host::Current().UptimeNanoseconds(); }

std::int64_t WallNs() { return Platform::Host::Current().WallClockNanoseconds(); }

// Rounds down, where plain division rounds toward zero. One nanosecond before 1970 gives second -1
// with 999999999 ns left over, so the milliseconds in GetLocalTime are never negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b) != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// The end is exclusive.
bool InRange(std::int64_t t) { return t >= kTime64Min && t < kTime64End; }

void SetAllFields(struct tm* fields, int value) {
  fields->tm_sec = fields->tm_min = fields->tm_hour = value;
  fields->tm_mday = fields->tm_mon = fields->tm_year = value;
  fields->tm_wday = fields->tm_yday = fields->tm_isdst = value;
}

// Writes at most 31 characters and a terminator, 32 in all; a null text gives an empty name.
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
  struct tm fields {};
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
  if (info == nullptr) return Fail(ERROR_INVALID_PARAMETER, TIME_ZONE_ID_INVALID);
  std::memset(info, 0, sizeof(*info));
  tzset();
  // `timezone` counts seconds west of UTC, so a zone one hour east gives -60 minutes.
  info->Bias = static_cast<LONG>(timezone / 60);
  CopyAscii(info->StandardName, tzname[0]);
  // A zone without daylight time leaves the daylight name and both extra biases empty.
  if (!daylight) return TIME_ZONE_ID_UNKNOWN;
  CopyAscii(info->DaylightName, tzname[1]);

  const time_t now = static_cast<time_t>(FloorDiv(WallNs(), kNsPerSecond));
  struct tm current {};
  localtime_r(&now, &current);
  // The daylight offset: from the current time when it is in daylight time,
  // otherwise from the first month of this year that is.
  struct tm probe = current;
  // Trying all twelve months finds daylight time in either hemisphere. The loop is skipped when
  // the current time is already in it.
  for (int month = 0; month < 12 && probe.tm_isdst <= 0; ++month) {
    struct tm mid {};
    mid.tm_year = current.tm_year;
    mid.tm_mon = month;
    mid.tm_mday = 15;
    mid.tm_hour = 12;
    // Lets mktime decide whether daylight time applies on that date.
    mid.tm_isdst = -1;
    const time_t t = mktime(&mid);
    localtime_r(&t, &probe);
  }
  // The bias is relative to the standard one: standard time at UTC+1 and summer time at UTC+2 give
  // -120 + 60 = -60.
  if (probe.tm_isdst > 0) info->DaylightBias = static_cast<LONG>(-probe.tm_gmtoff / 60 - info->Bias);
  return current.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = Platform::Host::Current().CounterFrequency();
  return frequency->QuadPart != 0 ? TRUE : FALSE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  Platform::Host::IHost& host = Platform::Host::Current();
  // A frequency of 0 means that the host has no counter.
  if (host.CounterFrequency() == 0) {
    count->QuadPart = 0;
    return FALSE;
  }
  count->QuadPart = host.Counter();
  return TRUE;
}

// Wraps to 0 after 2^32 milliseconds, about 49.7 days, so compare times by unsigned difference.
DWORD timeGetTime() { return static_cast<DWORD>(UptimeNs() / 1000000u); }

DWORD GetTickCount() { return static_cast<DWORD>(UptimeNs() / 1000000u); }

void Sleep(DWORD milliseconds) {
  // The sound output plays on through the wait from what is queued.
  if (milliseconds > 0 && milliseconds != INFINITE) Platform::Audio::PumpAhead(std::uint64_t{milliseconds} * 1000000u);
  Platform::Host::Current().Sleep(milliseconds);
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
  if (processMask == nullptr || systemMask == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (process != kCurrentProcess) return Fail(ERROR_INVALID_HANDLE, FALSE);
  DWORD error = 0;
  if (!Platform::Host::Current().ProcessAffinity(*processMask, *systemMask, error)) return Fail(error, FALSE);
  return TRUE;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  if (thread != kCurrentThread) return Fail(ERROR_INVALID_HANDLE, 0);
  DWORD error = 0;
  const DWORD_PTR previous = Platform::Host::Current().SetThreadAffinity(mask, error);
  // A previous mask of 0 signals failure; only then is the last error changed.
  if (previous == 0) SetLastError(error);
  return previous;
}

std::int64_t _mktime64(struct tm* fields) {
  if (fields == nullptr) return -1;
  struct tm work = *fields;
  tzset();
  errno = 0;
  const time_t t = mktime(&work);
  // mktime returns -1 for a failure and also for the second before 1970; errno, cleared
  // beforehand, tells the two apart.
  if ((t == static_cast<time_t>(-1) && errno != 0) || !InRange(t)) return -1;
  *fields = work;
  return t;
}

// Reads the fields as UTC, so the local time zone plays no part.
std::int64_t _mkgmtime64(struct tm* fields) {
  if (fields == nullptr) return -1;
  struct tm work = *fields;
  errno = 0;
  const time_t t = timegm(&work);
  if ((t == static_cast<time_t>(-1) && errno != 0) || !InRange(t)) return -1;
  *fields = work;
  return t;
}

namespace {
// What _localtime64_s and _gmtime64_s share: the seconds broken down into
// fields by `breakDown`; every field -1 when that fails.
errno_t BreakDown(struct tm* fields, const std::int64_t* seconds, struct tm* (*breakDown)(const time_t*, struct tm*)) {
  if (fields == nullptr) return EINVAL;
  // With no usable time the fields are still overwritten with -1, so that old values are not
  // mistaken for a result.
  if (seconds == nullptr || !InRange(*seconds)) {
    SetAllFields(fields, -1);
    return EINVAL;
  }
  const time_t t = static_cast<time_t>(*seconds);
  struct tm work {};
  if (breakDown(&t, &work) == nullptr) {
    SetAllFields(fields, -1);
    return EINVAL;
  }
  *fields = work;
  return 0;
}
}  // namespace

errno_t _localtime64_s(struct tm* fields, const std::int64_t* seconds) {
  return BreakDown(fields, seconds, [](const time_t* t, struct tm* out) {
    // localtime_r need not read the time zone setting itself, so it is refreshed first.
    tzset();
    return localtime_r(t, out);
  });
}

errno_t _gmtime64_s(struct tm* fields, const std::int64_t* seconds) { return BreakDown(fields, seconds, gmtime_r); }
