/*
 * Checks the layer's clocks, calendar conversions, time zone data and affinity masks against a
 * virtual clock and a chosen zone. The fixture resets the clock and selects UTC before a test,
 * which then sets uptime, wall clock or zone before it reads. Time moves by Advance or Sleep and
 * not by itself, so the expected values are exact.
 */
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/Windows.h"
#include "platform/testing/Clock.h"

namespace {

using Platform::VirtualClock;

// In this notation the sign counts westward, so -1 is one hour ahead of UTC. Summer time runs from
// the last Sunday of March to the last Sunday of October.
constexpr char kCet[] = "CET-1CEST,M3.5.0,M10.5.0/3";

class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VirtualClock::Reset();
    Zone("UTC0");
  }
  // The C library takes over a changed TZ through tzset. The setting belongs to the process and
  // outlasts the test, which is why SetUp selects UTC again.
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  // Takes calendar numbers and shifts them to the bases of struct tm, without checking them, so
  // that a month 13 can be passed on as 12. The -1 in tm_isdst leaves it to the zone whether
  // summer time applies.
  static struct tm Fields(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
  }
};

TEST_F(TimeTest, MillisecondClocksWrapAt32Bits) {
  VirtualClock::SetUptimeMilliseconds(0xFFFFFFFFull - 4);
  EXPECT_EQ(GetTickCount(), 0xFFFFFFFBu);
  EXPECT_EQ(timeGetTime(), 0xFFFFFFFBu);
  // 0xFFFFFFFB plus 10 is 0x100000005, of which the 32-bit clocks keep the 5.
  VirtualClock::AdvanceMilliseconds(10);
  EXPECT_EQ(GetTickCount(), 5u);
  EXPECT_EQ(timeGetTime(), 5u);
  EXPECT_EQ(GetTickCount() - 0xFFFFFFFBu, 10u);  // differences still work across the wrap

  LARGE_INTEGER count{};
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  EXPECT_EQ(count.QuadPart, static_cast<LONGLONG>(0x100000005ull) * 10000);  // the counter does not wrap
}

TEST_F(TimeTest, CounterFollowsTheVirtualClock) {
  LARGE_INTEGER freq{}, a{}, b{};
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  EXPECT_EQ(freq.QuadPart, VirtualClock::kCounterFrequency);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_EQ(a.QuadPart, b.QuadPart);  // the virtual clock stands still between reads
  VirtualClock::Advance(1500);        // ns: 15 ticks
  ASSERT_TRUE(QueryPerformanceCounter(&b));
  EXPECT_EQ(b.QuadPart - a.QuadPart, 15);

  // Sleep moves the virtual clock by 20 ms, and at 100 ns a tick that makes 200000 ticks.
  Sleep(20);
  EXPECT_EQ(VirtualClock::SleepCalls(), 1);
  ASSERT_TRUE(QueryPerformanceCounter(&a));
  EXPECT_EQ(a.QuadPart - b.QuadPart, 200000);

  VirtualClock::SetCounterAvailable(false);
  EXPECT_FALSE(QueryPerformanceFrequency(&freq));
  EXPECT_FALSE(QueryPerformanceCounter(&a));
}

TEST_F(TimeTest, LocalTimeFollowsTheZone) {
  // The second argument is in microseconds, so 250000 reads back as 250 ms.
  VirtualClock::SetWallClock(1593597600, 250000);  // 2020-07-01 10:00:00.250 UTC, a Wednesday
  SYSTEMTIME st{};
  GetLocalTime(&st);
  EXPECT_EQ(st.wYear, 2020);
  EXPECT_EQ(st.wMonth, 7);
  EXPECT_EQ(st.wDay, 1);
  EXPECT_EQ(st.wDayOfWeek, 3);
  EXPECT_EQ(st.wHour, 10);
  EXPECT_EQ(st.wMilliseconds, 250);

  Zone(kCet);
  GetLocalTime(&st);
  EXPECT_EQ(st.wHour, 12);
  EXPECT_EQ(st.wMinute, 0);
  // The 0.250 s already on the clock and 1.999 s make 2.249 s, so the milliseconds must carry into
  // the seconds.
  VirtualClock::Advance(1999000000ull);  // 1.999 s later
  GetLocalTime(&st);
  EXPECT_EQ(st.wSecond, 2);
  EXPECT_EQ(st.wMilliseconds, 249);
}

TEST_F(TimeTest, TimeZoneBias) {
  TIME_ZONE_INFORMATION info{};
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(info.Bias, 0);

  Zone(kCet);
  VirtualClock::SetWallClock(1593597600);  // July
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_DAYLIGHT);
  // Bias stays at the standard offset in summer too. The return value tells whether DaylightBias
  // is to be added: in July -60 and -60 make local time two hours ahead of UTC.
  EXPECT_EQ(info.Bias, -60);
  EXPECT_EQ(info.DaylightBias, -60);
  EXPECT_EQ(info.StandardName[0], u'C');
  VirtualClock::SetWallClock(1577880000);  // 2020-01-01 12:00 UTC
  EXPECT_EQ(GetTimeZoneInformation(&info), TIME_ZONE_ID_STANDARD);
  EXPECT_EQ(info.Bias, -60);
  EXPECT_EQ(info.DaylightBias, -60);
}

TEST_F(TimeTest, BreakdownsKeepTheAcceptedRange) {
  // The accepted range runs from 12:00 on 31 December 1969 to 23:59:59 on 31 December 3000. One
  // second beyond either end gives EINVAL and fields of -1.
  struct Case {
    std::int64_t seconds;
    bool ok;
    int year, hour;
  } cases[] = {{-43200, true, 69, 12},
               {-43201, false, -1, -1},
               {0, true, 70, 0},
               {32535215999LL, true, 1100, 23},
               {32535216000LL, false, -1, -1}};
  for (const Case& c : cases) {
    struct tm gm {
    }, local{};
    EXPECT_EQ(_gmtime64_s(&gm, &c.seconds), c.ok ? 0 : EINVAL) << c.seconds;
    EXPECT_EQ(_localtime64_s(&local, &c.seconds), c.ok ? 0 : EINVAL) << c.seconds;
    EXPECT_EQ(gm.tm_year, c.year) << c.seconds;
    EXPECT_EQ(gm.tm_hour, c.hour) << c.seconds;
    EXPECT_EQ(gm.tm_mday, c.ok ? gm.tm_mday : -1);
  }
  struct tm t {};
  EXPECT_EQ(_gmtime64_s(&t, nullptr), EINVAL);
}

TEST_F(TimeTest, MakeFunctionsNormaliseAndKeepTheRange) {
  // tm_mon becomes 12, one past December. The call must also write the normalised date back: year
  // 121, month 0, and a Friday.
  struct tm t = Fields(2020, 13, 1, 0, 0, 0);  // month 13: January of the next year
  EXPECT_EQ(_mkgmtime64(&t), 1609459200);
  EXPECT_EQ(t.tm_year, 121);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_EQ(t.tm_wday, 5);

  t = Fields(1969, 12, 31, 12, 0, 0);
  EXPECT_EQ(_mkgmtime64(&t), -43200);
  t = Fields(1969, 12, 31, 11, 59, 59);
  EXPECT_EQ(_mkgmtime64(&t), -1);
  EXPECT_EQ(t.tm_hour, 11);  // unchanged on failure
  t = Fields(3001, 1, 1, 0, 0, 0);
  EXPECT_EQ(_mkgmtime64(&t), -1);
  // Uses the fields as the refused call above left them, so it relies on a failure not changing
  // them.
  EXPECT_EQ(_mktime64(&t), -1);
  t = Fields(3000, 12, 31, 23, 59, 59);
  EXPECT_EQ(_mktime64(&t), 32535215999LL);
}

TEST_F(TimeTest, LocalMakeLetsTheZoneDecideDaylightSaving) {
  Zone(kCet);
  struct tm summer = Fields(2020, 7, 1, 12, 0, 0);
  // Noon in summer time is 10:00 UTC; noon in January, below, is 11:00 UTC.
  EXPECT_EQ(_mktime64(&summer), 1593597600);
  EXPECT_EQ(summer.tm_hour, 12);
  EXPECT_GT(summer.tm_isdst, 0);
  struct tm winter = Fields(2020, 1, 1, 12, 0, 0);
  EXPECT_EQ(_mktime64(&winter), 1577876400);
  EXPECT_EQ(winter.tm_isdst, 0);
}

TEST_F(TimeTest, AffinityMasks) {
  // The process may use processors 1 and 2 of a machine that has 0 to 3.
  VirtualClock::SetAffinityMasks(0x6, 0xF);
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  EXPECT_EQ(process, 0x6u);
  EXPECT_EQ(system, 0xFu);

  // The answer is the previous mask, which for a thread not yet restricted is that of the process.
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0x4), 0x6u);
  EXPECT_EQ(VirtualClock::ThreadAffinityMask(), 0x4u);
  // A processor of the machine that the process may not run on, and one
  // the machine lacks.
  for (const DWORD_PTR outside : {DWORD_PTR{0x1}, DWORD_PTR{0x5}, DWORD_PTR{0x10}}) {
    // 0x5 is refused although processor 2 is allowed: the whole mask has to lie within that of the
    // process.
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), outside), 0u) << outside;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentProcess(), 0x4), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // None of the refused calls has touched the mask set before.
  EXPECT_EQ(VirtualClock::ThreadAffinityMask(), 0x4u);

  VirtualClock::SetAffinityReadable(false);
  EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
}

}  // namespace
