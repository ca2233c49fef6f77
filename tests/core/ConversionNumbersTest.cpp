/*
 * Checks conversions between text and integers, reals, booleans, hex and packed decimal digits.
 * Most tests run a table of cases through both the narrow and the UTF-16 form of a function and
 * expect the same answer from each. Wide input is made with ToWide and wide output brought back by
 * Narrow, so one plain literal serves both. The last test switches the process-wide C locale and
 * restores it at the end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

#include "core/Conversion.h"

using namespace Vek::Conversion;

namespace {

std::string Narrow(const std::u16string& s) { return std::string(UTF16ToUTF8(s).CStr()); }

struct IntegerCase {
  const char* text;
  int base;
  std::int64_t asSigned;
  std::uint64_t asUnsigned;
};

constexpr std::uint64_t kAllBits = std::numeric_limits<std::uint64_t>::max();

// A "0x" or "#" prefix selects hexadecimal even when the base given is 10. The two parsers differ
// on an inner minus: for "5-3" ToSigned stops and gives 5, while ToUnsigned skips it and gives 5 *
// 10 + 3 = 53. A leading minus makes ToUnsigned wrap, so "-1" sets all 64 bits.
const IntegerCase kIntegerCases[] = {
    {"", 10, 0, 0},
    {"42", 10, 42, 42},
    {"  42", 10, 42, 42},
    {"-42", 10, -42, 0 - 42ull},
    {" -42", 10, 0, 42},  // a sign after blanks is no sign
    {"-1", 10, -1, kAllBits},
    {"0x1F", 10, 31, 31},
    {"#1f", 10, 31, 31},
    {"1F", 16, 31, 31},
    {"0X1F", 10, 0, 0},  // the prefix is lower-case only
    {"0x  ff", 10, 255, 255},
    {"0x-5", 10, 0, 0},  // hexadecimal text has no sign
    {"12ab", 10, 12, 12},
    {"abc", 10, 0, 0},
    {"abc", 16, 0xABC, 0xABC},
    {"x5", 10, 0, 0},
    {"5-3", 10, 5, 53},  // ToUnsigned passes over an inner '-'
    {"-", 10, 0, 0},
    {"FFFFFFFFFFFFFFFF ", 16, -1, kAllBits},
    {"0x123456789abcdef0", 10, 0x123456789abcdef0, 0x123456789abcdef0},
    {"9223372036854775807", 10, std::numeric_limits<std::int64_t>::max(), 9223372036854775807ull},
    {"18446744073709551616", 10, 0, 0},  // wraps modulo 2^64
};

TEST(Integers, SignedAndUnsignedNarrowAndWide) {
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\" base " + std::to_string(c.base));
    const Vek::string narrow(c.text);
    const std::u16string wide = ToWide(narrow);
    EXPECT_EQ(ToSigned(narrow, c.base), c.asSigned);
    EXPECT_EQ(ToSigned(wide, c.base), c.asSigned);
    EXPECT_EQ(ToUnsigned(narrow, c.base), c.asUnsigned);
    EXPECT_EQ(ToUnsigned(wide, c.base), c.asUnsigned);
  }
}

TEST(Integers, WideUnitsAreNotFoldedToDigits) {
  // U+0130 and U+0661 have nothing to do with '0' or '1'.
  EXPECT_EQ(ToSigned(std::u16string(u"1\u01302"), 10), 1);
  EXPECT_EQ(ToUnsigned(std::u16string(u"\u0661"), 10), 0u);
}

TEST(Integers, NarrowerTypesCutTheResult) {
  // 4294967297 is 2^32 + 1, so its low 32 bits are 1. In the same way 0x18000 keeps 0x8000, which
  // is -32768 as a signed 16-bit value, and 255 becomes -1 in 8 bits.
  EXPECT_EQ(ToInt32(Vek::string("4294967297")), 1);
  EXPECT_EQ(ToUInt32(Vek::string("-1")), 0xFFFFFFFFu);
  EXPECT_EQ(ToInt16(std::u16string(u"0x18000")), std::int16_t(-32768));
  EXPECT_EQ(ToUInt16(Vek::string("65537")), 1);
  EXPECT_EQ(ToInt8(Vek::string("255")), -1);
  EXPECT_EQ(ToUInt8(std::u16string(u"ff"), 16), 255);
}

TEST(Integers, ToDecimal) {
  // The smallest 64-bit value gets its own case because its magnitude does not fit in a signed
  // 64-bit integer, so simply negating it would overflow.
  const struct {
    std::int64_t n;
    const char* text;
  } cases[] = {{0, "0"},
               {-5, "-5"},
               {1234567890123, "1234567890123"},
               {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
               {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(ToDecimal(c.n).CStr(), c.text);
    EXPECT_EQ(Narrow(ToDecimal<std::u16string>(c.n)), c.text);
  }
}

TEST(Integers, ToHex) {
  const struct {
    std::uint64_t n;
    // A minimum that never cuts digits: 0xABCDEF at width 2 stays whole. In these cases a nonzero
    // width also brings an odd number of digits up to even, so 5 at width 1 gives "05" and 0x123
    // gives "0123". Width 0 adds no zeros.
    int width;
    const char* text;
  } cases[] = {{0, 0, "0"},
               {0, 1, "00"},
               {5, 1, "05"},
               {5, 0, "5"},
               {255, 4, "00FF"},
               {0x1000, 0, "1000"},
               {0x123, 0, "123"},
               {0x123, 1, "0123"},
               {0xABCDEF, 2, "ABCDEF"},
               {kAllBits, 0, "FFFFFFFFFFFFFFFF"},
               {1, 5, "00001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(ToHex(c.n, c.width).CStr(), c.text);
    EXPECT_EQ(Narrow(ToHex<std::u16string>(c.n, c.width)), c.text);
  }
}

TEST(Bytes, BytesToHex) {
  const unsigned char bytes[] = {0x0A, 0xFF, 0x00, 0x5c};
  EXPECT_STREQ(BytesToHex(bytes, 4).CStr(), "0AFF005C");
  EXPECT_EQ(Narrow(BytesToHex<std::u16string>(bytes, 2)), "0AFF");
  EXPECT_EQ(BytesToHex(bytes, 0).Length(), 0u);
  EXPECT_EQ(BytesToHex(nullptr, 3).Length(), 0u);
}

TEST(Bytes, BCD) {
  const unsigned char plain[] = {0x12, 0x34};
  const unsigned char negative[] = {0xD1, 0x23};
  const unsigned char odd[] = {0x1A};
  EXPECT_STREQ(BCDToText(plain, 2).CStr(), "1234");
  // Each nibble is added to '0' without a range check, so A (10) prints as ':', the character
  // after '9'.
  EXPECT_STREQ(BCDToText(odd, 1).CStr(), "1:");
  EXPECT_EQ(BCDToText(nullptr, 2).Length(), 0u);
  EXPECT_EQ(BCDToText(plain, 0).Length(), 0u);
  EXPECT_EQ(BCDToInt64(plain, 2, false), 1234);
  EXPECT_EQ(BCDToInt64(negative, 2, true), -123);
  EXPECT_EQ(BCDToInt64(negative, 2, false), 123);
  // 1 * 10 + 10 = 20.
  EXPECT_EQ(BCDToInt64(odd, 1, false), 20);  // nibbles above 9 count as digits
  EXPECT_EQ(BCDToInt64(nullptr, 2, true), 0);
}

TEST(Booleans, ToBool) {
  // The whole text must match, ignoring case: a blank on either side or one extra letter makes it
  // false.
  const struct {
    const char* text;
    bool value;
  } cases[] = {{"yes", true}, {"YES", true},   {"y", true},     {"j", true}, {"1", true},  {"TrUe", true},
               {"no", false}, {"Yes ", false}, {" yes", false}, {"", false}, {"0", false}, {"yess", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToBool(Vek::string(c.text)), c.value);
    EXPECT_EQ(ToBool(ToWide(Vek::string(c.text))), c.value);
  }
}

TEST(Reals, ToFloatAndToDouble) {
  // A minus may also follow the number, as in "2.5-", and blanks inside it are skipped. An
  // exponent accepts a minus but no plus, so "1e+3" is read as 1. A comma ends the number.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"2.5", 2.5},  {"-2.5", -2.5},   {"2.5-", -2.5},     {"1e3", 1000}, {"1.5e-3", 0.0015},
               {"3,5", 3},    {"", 0},          {"  7 . 25", 7.25}, {"--4", 4},    {"1E2", 100},
               {"12abc", 12}, {"-1e-2", -0.01}, {"0.125", 0.125},   {"1e+3", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FLOAT_EQ(ToFloat(Vek::string(c.text)), static_cast<float>(c.value));
    EXPECT_FLOAT_EQ(ToFloat(ToWide(Vek::string(c.text))), static_cast<float>(c.value));
    EXPECT_DOUBLE_EQ(ToDouble(ToWide(Vek::string(c.text))), c.value);
  }
  // The exponent exceeds 32 bits; it must end in infinity rather than wrap round to some small
  // power.
  EXPECT_EQ(ToDouble(std::u16string(u"1e99999999999")), std::numeric_limits<double>::infinity());
}

TEST(Reals, FromDouble) {
  // Digits are cut, not rounded, and the point is written even when nothing follows it: -3.75
  // gives "-3." and 0.25 gives "0.2".
  const struct {
    double x;
    const char* text;
  } cases[] = {{0.0, "0.0"}, {-0.5, "-0.5"}, {0.25, "0.2"},      {0.05, "0.05"},
               {2.5, "2."},  {-3.75, "-3."}, {50000.0, "50000."}};
  for (const auto& c : cases) {
    EXPECT_STREQ(FromDouble(c.x).CStr(), c.text);
    EXPECT_EQ(Narrow(FromDouble<std::u16string>(c.x)), c.text);
  }
  // No digits for what no 64-bit integer holds; still a point and no crash.
  EXPECT_STREQ(FromDouble(std::numeric_limits<double>::quiet_NaN()).CStr(), ".");
  EXPECT_STREQ(FromDouble(-std::numeric_limits<double>::infinity()).CStr(), "-.");
  EXPECT_STREQ(FromDouble(1e300).CStr(), ".");
}

TEST(Locale, ConversionsIgnoreTheCLocale) {
  // A locale with a decimal comma, where one is installed; the conversions
  // must read and write the same either way.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = previous ? previous : "C";
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
    // Stops at the first locale that is installed. If none is, the current one stays and the
    // checks below still apply.
    if (std::setlocale(LC_ALL, name)) break;
  }
  EXPECT_FLOAT_EQ(ToFloat(Vek::string("2.5")), 2.5f);
  EXPECT_FLOAT_EQ(ToFloat(Vek::string("2,5")), 2.0f);
  EXPECT_STREQ(FromDouble(-0.5).CStr(), "-0.5");
  EXPECT_STREQ(ToDecimal(-1234567).CStr(), "-1234567");
  // The checks above use EXPECT, not ASSERT, so a failed one still reaches this line and later
  // tests get their locale back.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
