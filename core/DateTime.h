// DateTime: a calendar date and time of day with microseconds, held as local
// time or as UTC.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/String.h"

class DateTime {
 public:
  // The argument of StartOf: the start of the enclosing or the next period.
  enum ePeriod {
    MinuteStart = 0,
    NextMinute = 1,
    HourStart = 2,
    NextHour = 3,
    DayStart = 4,
    NextDay = 5,
    WeekStart = 6,  // Monday
    NextWeek = 7,
    MonthStart = 8,
    NextMonth = 9,
    YearStart = 10,
    NextYear = 11,
  };

  // Every field 0.
  explicit DateTime(bool utc = false);
  // Month 1 to 12, the full year. Out-of-range values roll over into the next
  // larger unit (day 0 is the last day of the previous month).
  DateTime(int day, int month, int year, int hour, int minute, int second, int microseconds, bool utc);

  // The current local time.
  static DateTime Now();

  // "YYYY-MM-DD hh:mm:ss" or "YYYY-MM-DD hh:mm:ss.ffffff". False, and the
  // value unchanged, when the text has neither form or names a time the
  // conversions do not accept.
  bool Parse(const Vek::string& text, bool utc);
  // The UTC breakdown of seconds since 1970; false (value unchanged) when the
  // seconds are out of range.
  bool FromTime64(std::int64_t seconds);

  // The nine broken-down fields; microseconds and the UTC flag stay.
  void SetTm(const struct tm& fields);
  struct tm GetTm() const;

  std::uint16_t Day() const { return static_cast<std::uint16_t>(day_); }
  std::uint16_t Month() const { return static_cast<std::uint16_t>(month_ + 1); }
  std::uint16_t Year() const { return static_cast<std::uint16_t>(year_ + 1900); }
  std::uint8_t Hour() const { return static_cast<std::uint8_t>(hour_); }
  std::uint8_t Minute() const { return static_cast<std::uint8_t>(minute_); }
  std::uint8_t Second() const { return static_cast<std::uint8_t>(second_); }
  std::uint32_t Microseconds() const { return static_cast<std::uint32_t>(microseconds_); }
  bool IsUTC() const { return utc_; }
  // 0 Monday to 6 Sunday.
  int DayOfWeek() const { return (weekday_ + 6) % 7; }
  // 1 to 366.
  std::uint16_t DayOfYear() const { return static_cast<std::uint16_t>(yearDay_ + 1); }

  // Brings every field into range and fills weekday, day of the year and the
  // daylight-saving flag.
  bool Normalize();
  bool ToLocal();
  bool ToUTC();
  // Seconds since 1970 UTC; -1 when the fields cannot be converted.
  std::int64_t ToTime64() const;
  std::int64_t ToTime64AsUTC() const;
  // The fields read as local time, in milliseconds since 1970.
  std::int64_t ToMilliseconds() const;
  std::int64_t DiffMilliseconds(const DateTime& other) const;
  std::int64_t DiffSeconds(const DateTime& other) const;
  // Adds calendar days: the time of day stays across a clock change. 0 on
  // success, else the C library's error code.
  int AddDays(int days);
  bool IsDST() const;
  DateTime StartOf(ePeriod period) const;

  // Same kind and the same date, time and microseconds; no conversion.
  bool operator==(const DateTime& other) const;
  bool operator!=(const DateTime& other) const { return !(*this == other); }
  // Compares the same instant held in the left-hand value's kind.
  bool operator<(const DateTime& other) const;
  // The first non-zero difference a - b of year, month, day, hour, minute and
  // second; 0 when they agree.
  static int Compare(const DateTime& a, const DateTime& b);

  // German names, in Windows-1252.
  Vek::string MonthName() const;
  Vek::string DayName() const;
  // Replaces the tags <DD> <MM> <YYYY> <YY> <HH> <mm> <ss> <ms> (microseconds,
  // six digits) in the pattern.
  Vek::string Format(const Vek::string& pattern) const;

  static bool IsLeapYear(std::uint16_t year);
  // Day 0 and month 0 pass.
  static bool IsValidDate(std::uint16_t day, std::uint16_t month, std::uint16_t year);
  // Whether count bytes from start are digits; count 0xFFFFFFFF means up to
  // the end. False when the range does not lie inside the text.
  static bool IsDigits(const Vek::string& text, unsigned start, unsigned count);
  // Local midnight of the Monday on or before 4 January of the year.
  static DateTime FirstWeekStart(std::uint16_t year);
  // The seconds whose UTC breakdown gives this value's date, hour and minute,
  // plus its seconds, found by halving steps; -1 when none is found.
  std::int64_t SearchTime64() const;
  // The fields read as UTC in 32-bit arithmetic: right from 1970 to
  // 2038-01-19 03:14:07, -1 for every value whose count comes out negative.
  static std::int64_t TmToTime32(const DateTime& value);

 private:
  struct tm ToTm() const;
  void FromTm(const struct tm& fields);
  bool LocalSeconds(std::int64_t& seconds) const;
  bool UTCSeconds(std::int64_t& seconds) const;
  bool BreakDownUTC(std::int64_t seconds);
  bool BreakDownLocal(std::int64_t seconds);
  // ToUTC (toUtc) or ToLocal: the seconds the fields stand for in their zone,
  // broken down in the other.
  bool ChangeZone(bool toUtc);

  // Each of the first nine fields beside its own in the C library's record.
  struct TmField {
    int DateTime::*mine;
    int tm::*theirs;
  };
  static const TmField kTmFields[9];

  // The first nine are the C library's broken-down time, in its order.
  int second_ = 0;
  int minute_ = 0;
  int hour_ = 0;
  int day_ = 0;
  int month_ = 0;    // 0 = January
  int year_ = 0;     // years since 1900
  int weekday_ = 0;  // 0 = Sunday
  int yearDay_ = 0;
  int dst_ = 0;  // > 0 in effect, 0 not, < 0 undetermined
  int microseconds_ = 0;
  bool utc_ = false;
};
