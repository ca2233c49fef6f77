/*
 * Turns broken-down date fields into seconds and back through the Windows C runtime, which
 * supplies rollover, weekday and daylight saving. ToTm and FromTm copy the fields by one table;
 * MakeLocal and MakeUTC produce seconds, BreakDownUTC and BreakDownLocal turn seconds back into
 * fields. Normalize, ChangeZone and Parse work on a copy and store it only on success, so a failed
 * conversion leaves the value as it was. StartOf builds on the constructor's rollover, while
 * SearchTime64 and TmToTime32 reach their seconds without the make functions.
 */
#include "core/DateTime.h"

#include <cerrno>
#include <climits>

#include "core/Conversion.h"
#include "core/Format.h"
#include "platform/Windows.h"

namespace {

// The make functions leave the record unchanged on failure and always fill
// the weekday on success; a weekday of -1 going in tells the two apart, also
// for the instant -1 itself.
bool MakeLocal(struct tm& fields, std::int64_t& seconds) {
  fields.tm_wday = -1;
  seconds = _mktime64(&fields);
  return fields.tm_wday >= 0;
}

bool MakeUTC(struct tm& fields, std::int64_t& seconds) {
  fields.tm_wday = -1;
  seconds = _mkgmtime64(&fields);
  return fields.tm_wday >= 0;
}

int ClampToInt(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

DateTime::DateTime(bool utc) : utc_(utc) {}

DateTime::DateTime(int day, int month, int year, int hour, int minute, int second, int microseconds, bool utc)
    : second_(second),
      minute_(minute),
      hour_(hour),
      day_(day),
      month_(month - 1),
      year_(year - 1900),
      dst_(utc ? 0 : -1),  // a local value: the zone decides
      microseconds_(microseconds),
      utc_(utc) {
  // Rollover happens here: month 13 arrives as month_ 12 and becomes January of the next year.
  // When the conversion fails, the fields stay as passed and the weekday stays 0.
  Normalize();
}

DateTime DateTime::Now() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  DateTime value(false);
  value.year_ = now.wYear - 1900;
  value.month_ = now.wMonth - 1;
  value.day_ = now.wDay;
  value.hour_ = now.wHour;
  value.minute_ = now.wMinute;
  value.second_ = now.wSecond;
  value.microseconds_ = now.wMilliseconds * 1000;
  // The zone must decide: with the constructor's 0, a summer 12:00 would be taken as standard time
  // and come back as 13:00.
  value.dst_ = -1;
  struct tm fields = value.ToTm();
  std::int64_t seconds = 0;
  if (MakeLocal(fields, seconds)) value.FromTm(fields);
  return value;
}

const DateTime::TmField DateTime::kTmFields[9] = {
    {&DateTime::second_, &tm::tm_sec},   {&DateTime::minute_, &tm::tm_min},   {&DateTime::hour_, &tm::tm_hour},
    {&DateTime::day_, &tm::tm_mday},     {&DateTime::month_, &tm::tm_mon},    {&DateTime::year_, &tm::tm_year},
    {&DateTime::weekday_, &tm::tm_wday}, {&DateTime::yearDay_, &tm::tm_yday}, {&DateTime::dst_, &tm::tm_isdst},
};

struct tm DateTime::ToTm() const {
  struct tm fields {};
  for (const TmField& field : kTmFields) fields.*field.theirs = this->*field.mine;
  return fields;
}

void DateTime::FromTm(const struct tm& fields) {
  for (const TmField& field : kTmFields) this->*field.mine = fields.*field.theirs;
}

void DateTime::SetTm(const struct tm& fields) { FromTm(fields); }

struct tm DateTime::GetTm() const {
  return ToTm();
}

// The fields as local time. When the conversion finds another daylight-saving
// flag than the one held, the fields are converted again with that flag.
bool DateTime::LocalSeconds(std::int64_t& seconds) const {
  struct tm first = ToTm();
  if (!MakeLocal(first, seconds)) return false;
  if (first.tm_isdst == dst_) return true;
  // Starts again from the held fields, because MakeLocal has rewritten the first copy. A July
  // 12:00 held with flag 0 in a zone with summer time first comes back as 13:00 with flag 1; read
  // again with flag 1, it counts as 12:00 summer time.
  struct tm again = ToTm();
  again.tm_isdst = first.tm_isdst;
  return MakeLocal(again, seconds);
}

bool DateTime::UTCSeconds(std::int64_t& seconds) const {
  struct tm fields = ToTm();
  return MakeUTC(fields, seconds);
}

bool DateTime::BreakDownUTC(std::int64_t seconds) {
  struct tm fields {};
  if (_gmtime64_s(&fields, &seconds) != 0) return false;
  FromTm(fields);
  return true;
}

bool DateTime::BreakDownLocal(std::int64_t seconds) {
  struct tm fields {};
  if (_localtime64_s(&fields, &seconds) != 0) return false;
  struct tm settled = fields;  // converted once more to settle the daylight-saving flag
  std::int64_t again = 0;
  FromTm(MakeLocal(settled, again) ? settled : fields);
  return true;
}

bool DateTime::Normalize() {
  DateTime work(*this);
  std::int64_t seconds = 0;
  // A local value is first rewritten as UTC inside the copy, so the UTC round trip below serves
  // both kinds. For a UTC value that round trip does the rollover: 32 January comes back as 1
  // February.
  if (!work.utc_) {
    if (!work.LocalSeconds(seconds) || !work.BreakDownUTC(seconds)) return false;
  }
  if (!work.UTCSeconds(seconds) || !work.BreakDownUTC(seconds)) return false;
  if (!utc_ && !work.BreakDownLocal(seconds)) return false;
  FromTm(work.ToTm());
  return true;
}

bool DateTime::ChangeZone(bool toUtc) {
  if (utc_ == toUtc) return true;
  std::int64_t seconds = 0;
  DateTime work(*this);
  // LocalSeconds and UTCSeconds do not look at utc_, so the direction alone picks how the fields
  // are read. The flag changes only after both steps succeed.
  const bool read = toUtc ? work.LocalSeconds(seconds) : work.UTCSeconds(seconds);
  if (!read || !(toUtc ? work.BreakDownUTC(seconds) : work.BreakDownLocal(seconds))) return false;
  FromTm(work.ToTm());
  utc_ = toUtc;
  return true;
}

bool DateTime::ToLocal() { return ChangeZone(false); }

bool DateTime::ToUTC() { return ChangeZone(true); }

bool DateTime::FromTime64(std::int64_t seconds) {
  DateTime work(true);
  if (!work.BreakDownUTC(seconds)) return false;
  *this = work;
  return true;
}

std::int64_t DateTime::ToTime64() const {
  std::int64_t seconds = 0;
  const bool ok = utc_ ? UTCSeconds(seconds) : LocalSeconds(seconds);
  return ok ? seconds : -1;
}

// Ignores utc_: a local 12:00 gives the count of 12:00 UTC, without the zone's offset.
std::int64_t DateTime::ToTime64AsUTC() const {
  std::int64_t seconds = 0;
  return UTCSeconds(seconds) ? seconds : -1;
}

std::int64_t DateTime::ToMilliseconds() const {
  std::int64_t seconds = 0;
  if (!LocalSeconds(seconds)) return -1;
  return seconds * 1000 + microseconds_ / 1000;
}

std::int64_t DateTime::DiffMilliseconds(const DateTime& other) const {
  return ToMilliseconds() - other.ToMilliseconds();
}

// Each side is converted by its own kind, so a local and a UTC value can be mixed; microseconds do
// not count.
std::int64_t DateTime::DiffSeconds(const DateTime& other) const { return ToTime64() - other.ToTime64(); }

int DateTime::AddDays(int days) {
  struct tm fields = ToTm();
  // Added in 64 bits, so a sum beyond int is refused instead of overflowing. The conversion then
  // carries it over the month: 30 January plus 3 is day 33, which becomes 2 February.
  const std::int64_t day = static_cast<std::int64_t>(fields.tm_mday) + days;
  if (day > INT_MAX || day < INT_MIN) return EINVAL;
  fields.tm_mday = static_cast<int>(day);
  // The target day may lie on the other side of a clock change, so its flag is worked out anew;
  // keeping the old one could shift the hour.
  fields.tm_isdst = -1;
  std::int64_t seconds = 0;
  if (!MakeLocal(fields, seconds)) return EINVAL;
  FromTm(fields);
  return 0;
}

bool DateTime::IsDST() const {
  if (!utc_) return dst_ != 0;
  DateTime local(*this);
  return local.ToLocal() && local.dst_ != 0;
}

DateTime DateTime::StartOf(ePeriod period) const {
  const int day = day_, month = month_ + 1, year = year_ + 1900;
  switch (period) {
    case MinuteStart: return DateTime(day, month, year, hour_, minute_, 0, 0, utc_);
    case NextMinute: return DateTime(day, month, year, hour_, minute_ + 1, 0, 0, utc_);
    case HourStart: return DateTime(day, month, year, hour_, 0, 0, 0, utc_);
    case NextHour: return DateTime(day, month, year, hour_ + 1, 0, 0, 0, utc_);
    case DayStart: return DateTime(day, month, year, 0, 0, 0, 0, utc_);
    case NextDay: return DateTime(day + 1, month, year, 0, 0, 0, 0, utc_);
    // Needs a weekday filled by an earlier conversion. On Wednesday 1 May 2024 DayOfWeek is 2, so
    // day -1 goes in and rolls back to Monday 29 April.
    case WeekStart: return DateTime(day - DayOfWeek(), month, year, 0, 0, 0, 0, utc_);
    case NextWeek: return DateTime(day - DayOfWeek() + 7, month, year, 0, 0, 0, 0, utc_);
    case MonthStart: return DateTime(1, month, year, 0, 0, 0, 0, utc_);
    case NextMonth: return DateTime(1, month + 1, year, 0, 0, 0, 0, utc_);
    case YearStart: return DateTime(1, 1, year, 0, 0, 0, 0, utc_);
    case NextYear: return DateTime(1, 1, year + 1, 0, 0, 0, 0, utc_);
  }
  return *this;
}

bool DateTime::operator==(const DateTime& other) const {
  return utc_ == other.utc_ && day_ == other.day_ && month_ == other.month_ && year_ == other.year_ &&
         hour_ == other.hour_ && minute_ == other.minute_ && second_ == other.second_ &&
         microseconds_ == other.microseconds_;
}

bool DateTime::operator<(const DateTime& other) const {
  DateTime right(other);
  if (right.utc_ != utc_ && !(utc_ ? right.ToUTC() : right.ToLocal())) return false;
  const int left[] = {year_, month_, day_, hour_, minute_, second_, microseconds_};
  const int rightFields[] = {right.year_,   right.month_,  right.day_,         right.hour_,
                             right.minute_, right.second_, right.microseconds_};
  for (int i = 0; i < 7; ++i)
    if (left[i] != rightFields[i]) return left[i] < rightFields[i];
  return false;
}

// Converts no zones and ignores microseconds. The result is a difference in whichever unit differs
// first, not a duration: 10 March against 1 May of the same year gives 2 - 4 = -2.
int DateTime::Compare(const DateTime& a, const DateTime& b) {
  const int left[] = {a.year_, a.month_, a.day_, a.hour_, a.minute_, a.second_};
  const int right[] = {b.year_, b.month_, b.day_, b.hour_, b.minute_, b.second_};
  for (int i = 0; i < 6; ++i)
    if (left[i] != right[i]) return ClampToInt(static_cast<std::int64_t>(left[i]) - right[i]);
  return 0;
}

Vek::string DateTime::MonthName() const {
  static const char* const kNames[] = {"Januar", "Februar", "M\xE4rz",   "April",   "Mai",      "Juni",
                                       "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  if (month_ < 0 || month_ > 11) return "unbekannt";
  return kNames[month_];
}

Vek::string DateTime::DayName() const {
  static const char* const kNames[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
  const int day = DayOfWeek();
  // DayOfWeek turns negative for a weekday_ below -6, which SetTm can bring in, because % keeps
  // the sign.
  if (day < 0 || day > 6) return "unbekannt";
  return kNames[day];
}

Vek::string DateTime::Format(const Vek::string& pattern) const {
  struct Tag {
    const char* tag;
    const char* format;
    unsigned value;
  };
  const Tag tags[] = {
      {"<DD>", "%01:2%", Day()},         {"<MM>", "%01:2%", Month()},        {"<YYYY>", "%01:4%", Year()},
      {"<YY>", "%01:2%", Year() % 100u}, {"<HH>", "%01:2%", Hour()},         {"<mm>", "%01:2%", Minute()},
      {"<ss>", "%01:2%", Second()},      {"<ms>", "%01:6%", Microseconds()},
  };
  Vek::string text = pattern;
  for (const Tag& t : tags) {
    text = ReplaceAll(text, t.tag, (Misc::CFormat(t.format) % t.value).str());
  }
  return text;
}

bool DateTime::IsLeapYear(std::uint16_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

bool DateTime::IsValidDate(std::uint16_t day, std::uint16_t month, std::uint16_t year) {
  if (day > 31 || month > 12) return false;
  if (month == 2) return day <= (IsLeapYear(year) ? 29 : 28);
  if ((month == 4 || month == 6 || month == 9 || month == 11) && day == 31) return false;
  return true;
}

bool DateTime::IsDigits(const Vek::string& text, unsigned start, unsigned count) {
  const unsigned length = text.Length();
  // Comes first so that length - start below cannot wrap; empty text fails here too.
  if (start >= length) return false;
  if (count == 0xFFFFFFFFu) count = length - start;
  // Summed in 64 bits, because start + count could wrap in 32 and pass.
  if (static_cast<std::uint64_t>(start) + count > length) return false;
  for (unsigned i = start; i < start + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool DateTime::Parse(const Vek::string& text, bool utc) {
  const unsigned length = text.Length();
  if (length != 19 && length != 26) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
  const unsigned digitFields[][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
  for (const auto& f : digitFields)
    if (!IsDigits(text, f[0], f[1])) return false;
  if (length == 26 && (text[19] != '.' || !IsDigits(text, 20, 0xFFFFFFFFu))) return false;

  auto number = [&text](unsigned pos, unsigned count) {
    return static_cast<int>(Vek::Conversion::ToSigned(text.SubString(pos, count), 10));
  };
  // Only digits have been checked, not ranges, so 2024-02-30 is accepted and rolls over to 1
  // March.
  DateTime work(utc);
  work.year_ = number(0, 4) - 1900;
  work.month_ = number(5, 2) - 1;
  work.day_ = number(8, 2);
  work.hour_ = number(11, 2);
  work.minute_ = number(14, 2);
  work.second_ = number(17, 2);
  work.microseconds_ = length == 26 ? number(20, 6) : 0;
  std::int64_t seconds = 0;
  if (utc) {
    if (!work.UTCSeconds(seconds) || !work.BreakDownUTC(seconds)) return false;
    work.dst_ = 0;
  } else {
    struct tm fields = work.ToTm();
    fields.tm_isdst = -1;  // the zone decides, so a summer time stays as written
    if (!MakeLocal(fields, seconds)) return false;
    work.FromTm(fields);
  }
  *this = work;
  return true;
}

DateTime DateTime::FirstWeekStart(std::uint16_t year) {
  DateTime result(false);
  struct tm fields {};
  // 4 January lies in the first ISO 8601 week of every year, so that week's Monday is the wanted
  // start.
  fields.tm_mday = 4;
  fields.tm_year = year - 1900;
  fields.tm_isdst = -1;
  std::int64_t seconds = 0;
  if (!MakeLocal(fields, seconds)) {
    result.FromTm(fields);
    return result;
  }
  // The remainder counts the days since Monday. For 2025, 4 January is a Saturday: (6 + 6) % 7 =
  // 5, which leaves day -1, and the conversion turns that into 30 December 2024.
  fields.tm_mday -= (fields.tm_wday + 6) % 7;  // back to Monday, by calendar days
  fields.tm_isdst = -1;
  MakeLocal(fields, seconds);
  result.FromTm(fields);
  return result;
}

// Starts at 0 and moves by 2^34, 2^33 and so on down to 1 second, up or down by the first field
// that differs. For 1970-01-01 00:01 the last tries are 64, 32, 48, 56 and 60.
std::int64_t DateTime::SearchTime64() const {
  std::int64_t t = 0;
  int n = 35;
  for (;;) {
    struct tm b {};
    if (_gmtime64_s(&b, &t) != 0) return -1;
    const int found[] = {b.tm_year, b.tm_mon, b.tm_mday, b.tm_hour, b.tm_min};
    const int wanted[] = {year_, month_, day_, hour_, minute_};
    std::int64_t d = 0;
    for (int i = 0; i < 5 && d == 0; ++i) d = static_cast<std::int64_t>(found[i]) - wanted[i];
    if (d == 0) {
      // A match within the minute is not enough: t must stand at second 0 before second_ is added,
      // so any later second counts as too far and the search moves down.
      if (b.tm_sec == 0) return t + second_;
      d = b.tm_sec;
    }
    if (n < 0) return -1;
    --n;
    if (n < 0)
      t -= 1;
    else if (d > 0)
      t -= std::int64_t{1} << n;
    else
      t += std::int64_t{1} << n;
  }
}

std::int64_t DateTime::TmToTime32(const DateTime& value) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // Brings months outside 0 to 11 into range together with the year: -1 becomes December of the
  // year before. Division and remainder round toward zero, hence the correction for a negative
  // remainder.
  std::int64_t m = value.month_ % 12;
  std::int64_t y = static_cast<std::int64_t>(value.year_) + value.month_ / 12;
  if (m < 0) {
    m += 12;
    y -= 1;
  }
  // A year's own leap day counts only from March on, so January and February leave it out.
  const std::int64_t l = m > 1 ? y + 1 : y;
  const std::int64_t days = kDaysBefore[m] + (l + 299) / 400 - (l - 1) / 100 + (l - 69) / 4 + 365 * y + value.day_;
  // 32-bit arithmetic that wraps, as the count was made for 32-bit times
  std::uint32_t s = static_cast<std::uint32_t>(days);
  // The added constant makes 1970-01-01 zero: year_ 70 gives 25551 days, times 86400 is
  // 2207606400, and adding 2087360896 gives 2^32, which wraps to 0.
  s = ((s * 24u + static_cast<std::uint32_t>(value.hour_)) * 60u + static_cast<std::uint32_t>(value.minute_)) * 60u +
      static_cast<std::uint32_t>(value.second_) + 2087360896u;
  const std::int32_t result = static_cast<std::int32_t>(s);
  return result >= 0 ? result : -1;
}
