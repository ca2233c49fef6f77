/*
 * Checks the date class: building and parsing values, calendar arithmetic, conversion between
 * local time and UTC, formatting and the conversions to and from epoch seconds. Each test starts
 * in a zone without offset, and those that depend on summer time switch to a Central European rule
 * first. Expected epoch values are fixed numbers, so an error in the zone handling cannot cancel
 * itself out. Several tests reuse one object on purpose: operations that fail must leave its old
 * value in place, and later ones must replace flags set earlier.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "core/Core.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"

namespace {

// A POSIX zone rule, which needs no zone database. The sign is reversed, so CET-1 is one hour
// ahead of UTC. Summer time runs from the last Sunday in March, at the default 02:00, to the last
// Sunday in October at 03:00.
constexpr char kCet[] = "CET-1CEST,M3.5.0,M10.5.0/3";

class DateTimeTest : public ::testing::Test {
 protected:
  // The zone belongs to the whole process and is not restored after a test, so each test sets it
  // anew here.
  void SetUp() override { Zone("UTC0"); }
  static void Zone(const char* tz) {
    // Changing the variable alone is not enough; tzset makes the C library read it again.
    setenv("TZ", tz, 1);
    tzset();
  }
  // Microseconds and the UTC flag are not compared here, so tests that care about them check them
  // separately.
  static void ExpectDate(const DateTime& d, int day, int month, int year, int hour = 0, int minute = 0,
                         int second = 0) {
    EXPECT_EQ(d.Day(), day);
    EXPECT_EQ(d.Month(), month);
    EXPECT_EQ(d.Year(), year);
    EXPECT_EQ(d.Hour(), hour);
    EXPECT_EQ(d.Minute(), minute);
    EXPECT_EQ(d.Second(), second);
  }
};

// Fields out of range are carried into the next larger one: 31 April becomes 1 May, day 0 of March
// the last of February, 23:60 on New Year's Eve the next year, and month 13 January.
TEST_F(DateTimeTest, FieldConstructorRollsOver) {
  ExpectDate(DateTime(31, 4, 2021, 0, 0, 0, 0, false), 1, 5, 2021);
  ExpectDate(DateTime(0, 3, 2021, 0, 0, 0, 0, true), 28, 2, 2021);
  ExpectDate(DateTime(31, 12, 2021, 23, 60, 0, 0, false), 1, 1, 2022);
  ExpectDate(DateTime(1, 13, 2020, 10, 20, 30, 0, true), 1, 1, 2021, 10, 20, 30);
  const DateTime d(29, 2, 2020, 12, 0, 0, 7, false);
  // Days of the week count from Monday as 0, while days of the year count from 1: 31 + 29 = 60.
  EXPECT_EQ(d.DayOfWeek(), 5);  // Saturday
  EXPECT_EQ(d.DayOfYear(), 60);
  EXPECT_EQ(d.Microseconds(), 7u);
  EXPECT_FALSE(d.IsUTC());
}

// The text has either whole seconds or a dot and six digits of microseconds. The second argument
// decides whether the fields are read as UTC or local time; the text itself carries no zone.
TEST_F(DateTimeTest, ParseAcceptsTwoLayouts) {
  DateTime d;
  ASSERT_TRUE(d.Parse("2020-02-29 12:34:56", false));
  ExpectDate(d, 29, 2, 2020, 12, 34, 56);
  EXPECT_EQ(d.Microseconds(), 0u);
  EXPECT_EQ(d.DayName(), Vek::string("Samstag"));
  EXPECT_FALSE(d.IsUTC());

  ASSERT_TRUE(d.Parse("2020-02-29 12:34:56.000123", true));
  EXPECT_EQ(d.Microseconds(), 123u);
  EXPECT_TRUE(d.IsUTC());
  EXPECT_EQ(d.ToTime64(), 1582979696);
}

// All texts run against the same object, so one that changed it before failing would show up. The
// last text has a valid layout and is refused for its year.
TEST_F(DateTimeTest, ParseRejectsOtherTextsAndKeepsTheValue) {
  const char* const bad[] = {"2020-2-29 12:34:56",
                             "2020-0x-29 12:34:56",
                             "2020/02/29 12:34:56",
                             "2020-02-29T12:34:56",
                             "2020-02-29 12:34:56,000123",
                             "2020-02-29 12:34:56.00012x",
                             "",
                             "2020-02-29 12:34:5 ",
                             "3001-01-01 00:00:00"};
  DateTime d(5, 3, 2021, 7, 8, 9, 0, false);
  for (const char* text : bad) {
    EXPECT_FALSE(d.Parse(text, false)) << text;
    ExpectDate(d, 5, 3, 2021, 7, 8, 9);
  }
}

// The summer offset has to be found from the date itself. Read with the winter offset, 12:00 would
// be 11:00 UTC and come back as 13:00.
TEST_F(DateTimeTest, ParsedSummerTimeStaysAsWritten) {
  Zone(kCet);
  DateTime d;
  ASSERT_TRUE(d.Parse("2020-07-01 12:00:00", false));
  ExpectDate(d, 1, 7, 2020, 12);
  EXPECT_TRUE(d.IsDST());
  EXPECT_EQ(d.ToTime64(), 1593597600);  // 10:00 UTC

  // The object still carries summer time from the July text, so this parse has to clear it.
  ASSERT_TRUE(d.Parse("2020-01-15 12:00:00", false));
  ExpectDate(d, 15, 1, 2020, 12);
  EXPECT_FALSE(d.IsDST());

  const DateTime built(1, 7, 2020, 12, 0, 0, 0, false);
  ExpectDate(built, 1, 7, 2020, 12);
  EXPECT_EQ(built.ToTime64(), 1593597600);
}

// Days are added on the calendar, not as 86400 seconds each, which would land on 13:00 here. The
// return value 0 means success.
TEST_F(DateTimeTest, AddDaysKeepsTheTimeOfDayAcrossAClockChange) {
  Zone(kCet);
  DateTime d(27, 3, 2021, 12, 0, 0, 0, false);  // the day before summer time begins
  const DateTime before = d;
  ASSERT_EQ(d.AddDays(1), 0);
  ExpectDate(d, 28, 3, 2021, 12);
  EXPECT_TRUE(d.IsDST());
  // The clock skips an hour that night, so noon to noon is only 23 hours.
  EXPECT_EQ(d.DiffSeconds(before), 23 * 3600);
  ASSERT_EQ(d.AddDays(-1), 0);
  EXPECT_EQ(d, before);
  ASSERT_EQ(d.AddDays(280), 0);  // into the next year, across the autumn change
  ExpectDate(d, 1, 1, 2022, 12);
  // A result out of range returns a non-zero value and leaves the date as it was.
  EXPECT_NE(d.AddDays(400000), 0);  // past the year 3000
  ExpectDate(d, 1, 1, 2022, 12);
}

TEST_F(DateTimeTest, ConvertsBetweenLocalAndUTC) {
  Zone(kCet);
  DateTime d(1, 7, 2020, 10, 0, 0, 5, true);
  EXPECT_TRUE(d.IsDST());  // asked of the local time
  ASSERT_TRUE(d.ToLocal());
  EXPECT_FALSE(d.IsUTC());
  ExpectDate(d, 1, 7, 2020, 12);
  EXPECT_EQ(d.Microseconds(), 5u);
  ASSERT_TRUE(d.ToLocal());  // already local
  ASSERT_TRUE(d.ToUTC());
  ExpectDate(d, 1, 7, 2020, 10);
  EXPECT_EQ(d.ToTime64(), 1593597600);
  // The value is UTC by now, so reading its fields as UTC gives the same instant as the normal
  // conversion.
  EXPECT_EQ(d.ToTime64AsUTC(), 1593597600);

  // 23:30 UTC plus the winter offset of one hour crosses into the next year.
  DateTime w(31, 12, 2020, 23, 30, 0, 0, true);
  ASSERT_TRUE(w.ToLocal());
  ExpectDate(w, 1, 1, 2021, 0, 30);
  EXPECT_FALSE(w.IsDST());
}

// Ordering and differences work on the instant, but equality also tells UTC from local. Two values
// can therefore be unequal although neither is less than the other.
TEST_F(DateTimeTest, SameInstantAsUTCAndLocal) {
  Zone(kCet);
  const DateTime utc(1, 7, 2020, 10, 0, 0, 0, true);
  const DateTime local(1, 7, 2020, 12, 0, 0, 0, false);
  EXPECT_FALSE(utc == local);
  EXPECT_FALSE(utc < local);
  EXPECT_FALSE(local < utc);
  EXPECT_EQ(utc.DiffSeconds(local), 0);

  const DateTime later(1, 7, 2020, 12, 0, 0, 1, false);
  EXPECT_TRUE(local < later);
  EXPECT_TRUE(utc < later);
  EXPECT_FALSE(later < utc);
  EXPECT_EQ(later.DiffMilliseconds(local), 0);  // a microsecond is no millisecond
  // Differences are cut to whole milliseconds: 2500 microseconds give 2.
  EXPECT_EQ(DateTime(1, 7, 2020, 12, 0, 0, 2500, false).DiffMilliseconds(local), 2);
  EXPECT_EQ(DateTime::Compare(later, local), 0);
  // The size of the result has no fixed unit: two days later in the same month gives 2, a date in
  // the following year gives -1 although it is many days away. Differences within the day give 0.
  EXPECT_EQ(DateTime::Compare(DateTime(3, 7, 2020, 12, 0, 0, 0, false), local), 2);
  EXPECT_EQ(DateTime::Compare(local, DateTime(1, 7, 2021, 0, 0, 0, 0, false)), -1);
}

TEST_F(DateTimeTest, FromTime64) {
  DateTime d;
  ASSERT_TRUE(d.FromTime64(946684830));
  EXPECT_TRUE(d.IsUTC());
  ExpectDate(d, 1, 1, 2000, 0, 0, 30);
  EXPECT_EQ(d.DayName(), Vek::string("Samstag"));
  // This is the first second of the year 3001. The lowest value accepted is -43200, twelve hours
  // before the epoch, which is noon on 31 December 1969.
  EXPECT_FALSE(d.FromTime64(32535216000LL));
  EXPECT_FALSE(d.FromTime64(-43201));
  ExpectDate(d, 1, 1, 2000, 0, 0, 30);
  ASSERT_TRUE(d.FromTime64(-43200));
  ExpectDate(d, 31, 12, 1969, 12);
}

TEST_F(DateTimeTest, NowReadsTheLocalClock) {
  Zone(kCet);
  // The virtual clock supplies the time, so the test does not depend on when it runs. It is set to
  // 10:00 UTC, which is 12:00 in summer time.
  Platform::VirtualClock::Reset();
  Platform::VirtualClock::SetWallClock(1593597600, 250000);
  const DateTime now = DateTime::Now();
  ExpectDate(now, 1, 7, 2020, 12);
  EXPECT_EQ(now.Microseconds(), 250000u);
  EXPECT_FALSE(now.IsUTC());
  EXPECT_TRUE(now.IsDST());
  EXPECT_EQ(now.DayOfWeek(), 2);  // Wednesday
  // 2020 is a leap year, so 182 days come before 1 July.
  EXPECT_EQ(now.DayOfYear(), 183);
}

// Placeholders are case-sensitive: <MM> is the month and <mm> the minute. Unknown ones such as
// <dd> are copied as they stand, and <ms> prints the microseconds with six digits, so 123 gives
// 000123.
TEST_F(DateTimeTest, Format) {
  const DateTime d(5, 3, 2021, 7, 8, 9, 123, false);
  EXPECT_EQ(d.Format("<DD>.<MM>.<YYYY> <HH>:<mm>:<ss>"), Vek::string("05.03.2021 07:08:09"));
  EXPECT_EQ(d.Format("<YY>|<ms>|<dd>|<DD><DD>"), Vek::string("21|000123|<dd>|0505"));
  EXPECT_EQ(d.Format(""), Vek::string(""));
}

TEST_F(DateTimeTest, Names) {
  DateTime d(15, 3, 2021, 0, 0, 0, 0, false);
  // The name is Latin-1, with 0xE4 as one byte, hence a length of 4 where UTF-8 would need 5.
  // Comparing numbers keeps the test independent of the source file's encoding.
  const Vek::string march = d.MonthName();
  ASSERT_EQ(march.Length(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(march[0]), 0x4D);
  EXPECT_EQ(static_cast<unsigned char>(march[1]), 0xE4);
  EXPECT_EQ(static_cast<unsigned char>(march[2]), 0x72);
  EXPECT_EQ(static_cast<unsigned char>(march[3]), 0x7A);
  EXPECT_EQ(d.DayName(), Vek::string("Montag"));

  struct tm fields = d.GetTm();
  // Months in struct tm count from 0, so 12 is one too many. SetTm does not roll it over into
  // January, and the name lookup has to handle it.
  fields.tm_mon = 12;
  d.SetTm(fields);
  EXPECT_EQ(d.MonthName(), Vek::string("unbekannt"));
  EXPECT_EQ(d.Microseconds(), 0u);
  fields.tm_mon = 11;
  d.SetTm(fields);
  EXPECT_EQ(d.MonthName(), Vek::string("Dezember"));
}

// 15 December 2021 is a Wednesday, so its week starts on Monday the 13th. The UTC flag is kept,
// while everything below the period, down to the microseconds, becomes zero.
TEST_F(DateTimeTest, StartOfPeriods) {
  const DateTime d(15, 12, 2021, 10, 20, 30, 40, true);
  struct Case {
    DateTime::ePeriod period;
    int day, month, year, hour, minute;
  } cases[] = {{DateTime::MinuteStart, 15, 12, 2021, 10, 20}, {DateTime::NextMinute, 15, 12, 2021, 10, 21},
               {DateTime::HourStart, 15, 12, 2021, 10, 0},    {DateTime::NextHour, 15, 12, 2021, 11, 0},
               {DateTime::DayStart, 15, 12, 2021, 0, 0},      {DateTime::NextDay, 16, 12, 2021, 0, 0},
               {DateTime::WeekStart, 13, 12, 2021, 0, 0},     {DateTime::NextWeek, 20, 12, 2021, 0, 0},
               {DateTime::MonthStart, 1, 12, 2021, 0, 0},     {DateTime::NextMonth, 1, 1, 2022, 0, 0},
               {DateTime::YearStart, 1, 1, 2021, 0, 0},       {DateTime::NextYear, 1, 1, 2022, 0, 0}};
  for (const Case& c : cases) {
    const DateTime s = d.StartOf(c.period);
    ExpectDate(s, c.day, c.month, c.year, c.hour, c.minute, 0);
    EXPECT_EQ(s.Microseconds(), 0u) << c.period;
    EXPECT_TRUE(s.IsUTC());
  }
  // A period outside the enumerated ones returns the value unchanged.
  EXPECT_EQ(d.StartOf(static_cast<DateTime::ePeriod>(12)), d);
  // 7 March 2021 is a Sunday and belongs to the week that began on Monday the 1st.
  ExpectDate(DateTime(7, 3, 2021, 9, 0, 0, 0, false).StartOf(DateTime::WeekStart), 1, 3, 2021);
}

// The first week is the one holding 4 January, so it can begin in the old year: 4 January 2020 is
// a Saturday, and its Monday is 30 December 2019.
TEST_F(DateTimeTest, FirstWeekStart) {
  Zone(kCet);
  const DateTime w2021 = DateTime::FirstWeekStart(2021);
  ExpectDate(w2021, 4, 1, 2021);
  EXPECT_EQ(w2021.DayOfWeek(), 0);
  EXPECT_FALSE(w2021.IsUTC());
  ExpectDate(DateTime::FirstWeekStart(2020), 30, 12, 2019);
  ExpectDate(DateTime::FirstWeekStart(2026), 29, 12, 2025);
}

// Century years are leap years only when 400 divides them, so 1900 fails and 2000 passes. Day 0
// and month 0 count as valid here.
TEST_F(DateTimeTest, CalendarHelpers) {
  struct Case {
    int day, month, year;
    bool valid;
  } cases[] = {{29, 2, 1900, false}, {29, 2, 2000, true},  {29, 2, 2024, true}, {29, 2, 2023, false},
               {28, 2, 2023, true},  {31, 6, 2021, false}, {31, 7, 2021, true}, {0, 0, 2021, true},
               {32, 1, 2021, false}, {1, 13, 2021, false}};
  for (const Case& c : cases)
    EXPECT_EQ(DateTime::IsValidDate(c.day, c.month, c.year), c.valid) << c.day << "." << c.month << "." << c.year;
  EXPECT_TRUE(DateTime::IsLeapYear(2000));
  EXPECT_FALSE(DateTime::IsLeapYear(2100));
}

// The arguments are a start and a count. The count 0xFFFFFFFF stands for the rest of the text,
// while another count that runs past the end gives false. Characters outside the range are
// ignored, as in "1a3".
TEST_F(DateTimeTest, IsDigits) {
  EXPECT_TRUE(DateTime::IsDigits("ab123", 2, 0xFFFFFFFFu));
  EXPECT_FALSE(DateTime::IsDigits("ab12x", 2, 0xFFFFFFFFu));
  EXPECT_FALSE(DateTime::IsDigits("123", 3, 0xFFFFFFFFu));  // start at the end
  EXPECT_FALSE(DateTime::IsDigits("123", 1, 3));
  EXPECT_FALSE(DateTime::IsDigits("123", 0xFFFFFFF0u, 0x20u));  // start + count wraps in 32 bits
  EXPECT_TRUE(DateTime::IsDigits("123", 0, 3));
  EXPECT_TRUE(DateTime::IsDigits("1a3", 0, 1));
}

// Results are limited to 0 through 2147483647; one second on either side gives -1.
TEST_F(DateTimeTest, TmToTime32) {
  struct Case {
    DateTime value;
    std::int64_t seconds;
  } cases[] = {{DateTime(1, 1, 1970, 0, 0, 0, 0, true), 0},
               {DateTime(1, 1, 2000, 0, 0, 30, 0, true), 946684830},
               {DateTime(19, 1, 2038, 3, 14, 7, 0, true), 2147483647},
               {DateTime(19, 1, 2038, 3, 14, 8, 0, true), -1},
               {DateTime(31, 12, 1969, 23, 59, 59, 0, true), -1},
               {DateTime(1, 1, 2100, 0, 0, 0, 0, true), -1}};
  for (const Case& c : cases) EXPECT_EQ(DateTime::TmToTime32(c.value), c.seconds) << c.seconds;

  DateTime odd(true);  // fields far out of range must not overflow
  struct tm fields {};
  fields.tm_year = INT_MAX;
  fields.tm_mon = INT_MIN;
  fields.tm_mday = INT_MAX;
  fields.tm_hour = INT_MIN;
  odd.SetTm(fields);
  // No value is expected here; the call only has to cope with the extreme fields.
  DateTime::TmToTime32(odd);
  fields = {};
  fields.tm_year = 70;
  fields.tm_mon = -1;  // December 1969
  fields.tm_mday = 31;
  fields.tm_hour = 24;  // rolls into 1970-01-01
  odd.SetTm(fields);
  EXPECT_EQ(DateTime::TmToTime32(odd), 0);
}

// Unlike TmToTime32 this goes past 2147483647, but a time before 1970 still gives -1.
TEST_F(DateTimeTest, SearchTime64) {
  EXPECT_EQ(DateTime(1, 1, 2000, 0, 0, 30, 0, true).SearchTime64(), 946684830);
  EXPECT_EQ(DateTime(19, 1, 2038, 3, 14, 8, 0, true).SearchTime64(), 2147483648LL);
  EXPECT_EQ(DateTime(1, 1, 1970, 0, 0, 0, 0, true).SearchTime64(), 0);
  EXPECT_EQ(DateTime(1, 6, 1969, 0, 0, 0, 0, true).SearchTime64(), -1);
}

}  // namespace
