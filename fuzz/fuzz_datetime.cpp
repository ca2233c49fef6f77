// Date and time texts, read as local time (in a zone with summer time) and as
// UTC. A text that reads is written back in the same form and must read to
// the same value; the calendar helpers run over it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "core/DateTime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 256) return 0;
  const bool utc = (data[0] & 1) != 0;
  const Vek::string text(reinterpret_cast<const char*>(data + 1), static_cast<unsigned>(size - 1));
  DateTime value(utc);
  if (!value.Parse(text, utc)) {
    // The pattern comes from the input too.
    DateTime(1, 1, 2000, 0, 0, 0, 0, utc).Format(text);
    return 0;
  }
  if (value.IsUTC() != utc) __builtin_trap();
  if (value.Year() >= 1000 && value.Year() <= 9999) {
    const Vek::string written = value.Format("<YYYY>-<MM>-<DD> <HH>:<mm>:<ss>.<ms>");
    DateTime again(utc);
    if (!again.Parse(written, utc) || again != value) __builtin_trap();
  }
  value.DayOfWeek();
  value.DayOfYear();
  value.MonthName();
  value.DayName();
  value.ToTime64();
  value.ToMilliseconds();
  value.SearchTime64();
  DateTime::TmToTime32(value);
  for (int period = DateTime::MinuteStart; period <= DateTime::NextYear; ++period)
    value.StartOf(static_cast<DateTime::ePeriod>(period));
  DateTime moved = value;
  moved.AddDays(static_cast<int>(static_cast<signed char>(data[0])));
  moved.DiffSeconds(value);
  DateTime::Compare(moved, value);
  (void)(moved < value);
  DateTime other = value;
  if (utc ? other.ToLocal() : other.ToUTC()) (void)(other < value);
  return 0;
}
