// Clocks, calendar time, processor affinity and the C runtime's 64-bit time
// conversions.
//
// The host's clock stands behind these calls. The real one reads the
// machine's monotonic and wall clocks. The headless host's virtual clock only
// moves when it is told to (or by Sleep), so runs on it are repeatable.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/Types.h"

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 to 12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// Bias values are minutes: UTC = local time + bias.
struct TIME_ZONE_INFORMATION {
  LONG Bias;
  WCHAR StandardName[32];
  SYSTEMTIME StandardDate;
  LONG StandardBias;
  WCHAR DaylightName[32];
  SYSTEMTIME DaylightDate;
  LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

void GetLocalTime(LPSYSTEMTIME time);
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info);

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// Milliseconds since the clock's start, wrapping at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Pseudo handles of the calling process and thread.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);
// Answers the thread's previous mask, 0 on failure (with the last error set).
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

// The C runtime's conversions for 64-bit times. They accept the instants from
// -43200 (1969-12-31 12:00:00 UTC) up to, not including, 32535216000
// (3001-01-01 00:00:00 UTC). Outside it the make functions answer -1 and
// leave the record unchanged, and the breakdowns answer EINVAL with every
// field of the record set to -1.
using errno_t = int;
inline constexpr std::int64_t kTime64Min = -43200;
inline constexpr std::int64_t kTime64End = 32535216000LL;

// Local fields to seconds; normalises the record and fills weekday, day of the
// year and the daylight-saving flag (a negative flag lets the zone decide).
std::int64_t _mktime64(struct tm* fields);
// The same with the fields read as UTC.
std::int64_t _mkgmtime64(struct tm* fields);
errno_t _localtime64_s(struct tm* fields, const std::int64_t* seconds);
errno_t _gmtime64_s(struct tm* fields, const std::int64_t* seconds);
