/*
 * Checks a text formatter whose patterns hold numbered placeholders between percent signs. Values
 * are added with the % operator, in order, and str() builds the text. The number picks the value,
 * an x asks for hexadecimal, and up to two fields after colons set the width and, for real
 * numbers, the decimals. Many tests are tables of pattern, value and expected text, with the
 * pattern traced so a failing row can be found.
 */
#include "core/Format.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

using Misc::CFormat;

namespace {

// Passes the length along so that inner 0 bytes survive; a bare char pointer would end at the
// first one.
std::string Str(const CFormat& f) { return std::string(f.str().CStr(), f.str().Length()); }

struct PatternCase {
  const char* pattern;
  const char* expected;
};

// Patterns over the text parameters "x", "y".
TEST(CFormat, PlaceholderScanning) {
  // Values count from 1, so with two of them %0% and %3% name none and leave nothing. A doubled
  // percent sign stands for one: "%%%1%%%" splits into %%, %1% and %%.
  const PatternCase cases[] = {
      {"%2% before %1%", "y before x"},
      {"%1%%1%", "xx"},
      {"100%%", "100%"},
      {"50%", "50"},  // an open placeholder is dropped
      {"a%1", "a"},
      {"%3%", ""},
      {"%0%", ""},
      {"%-1%", ""},
      {"%:1%", ""},
      {"no placeholders", "no placeholders"},
      {"", ""},
      {"%%%1%%%", "%x%"},
      {"[%1:3%]", "[x  ]"},
      {"%1:2:3:4:5%", "x "},  // fields beyond the third are discarded
      {"%1q%", "x"},          // stray characters are ignored
      {"%99999999999999999999%", ""},
  };
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Str(CFormat(c.pattern) % "x" % "y"), c.expected);
  }
}

struct WidthCase {
  const char* pattern;
  Vek::string text;
  const char* expected;
};

TEST(CFormat, WidthPadAndCut) {
  // A 0, space or # before the number fills on the left; without one, spaces are added on the
  // right. Zeros go behind a minus sign, so -5 at width 4 is -005. A positive width does not
  // shorten, while a negative one also keeps only the last characters: -3 cuts abcdef to def.
  const WidthCase cases[] = {
      {"%01:2%", "5", "05"},   {"%01:2%", "123", "123"},    {"%01:2%", "-5", "-5"},   {"%01:4%", "-5", "-005"},
      {"%1:4%", "ab", "ab  "}, {"% 1:4%", "ab", "  ab"},    {"%#1:4%", "ab", "##ab"}, {"%1:-3%", "abcdef", "def"},
      {"%1:-3%", "ab", "ab "}, {"%01:-3%", "12345", "345"}, {"%1:0%", "abc", "abc"},  {"%01:3%", "", "000"},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Str(CFormat(c.pattern) % c.text), c.expected);
  }
  // Inner 0 bytes count like any character.
  EXPECT_EQ(Str(CFormat("%1:3%") % Vek::string("a\0", 2)), std::string("a\0 ", 3));
}

TEST(CFormat, Hexadecimal) {
  EXPECT_EQ(Str(CFormat("%x1%") % 255), "FF");
  EXPECT_EQ(Str(CFormat("%x1:4%") % 255), "00FF");
  EXPECT_EQ(Str(CFormat("%1x:4%") % 255), "00FF");  // 'x' counts wherever it stands
  // A single hexadecimal digit gets a leading zero even at width 1.
  EXPECT_EQ(Str(CFormat("%x1:1%") % 5), "05");
  // The int is widened with its sign to 64 bits, hence sixteen F digits.
  EXPECT_EQ(Str(CFormat("%x1%") % -1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(Str(CFormat("%x1%") % "text"), "0");
  EXPECT_EQ(Str(CFormat("%x1:-2%") % 0x1234), "34");
  EXPECT_EQ(Str(CFormat("%x1%") % 2.5), "2");  // no effect on real numbers
}

TEST(CFormat, IntegerOverloads) {
  EXPECT_EQ(Str(CFormat("%1%") % 0), "0");
  EXPECT_EQ(Str(CFormat("%1%") % -42), "-42");
  EXPECT_EQ(Str(CFormat("%1%") % static_cast<unsigned>(-1)), "4294967295");
  // This value has no positive counterpart in 64 bits, so negating it as a signed number to get
  // its digits would overflow.
  EXPECT_EQ(Str(CFormat("%1%") % std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Str(CFormat("%1%") % std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(Str(CFormat("%1%") % -7LL), "-7");
  EXPECT_EQ(Str(CFormat("%1%") % 7ULL), "7");
  EXPECT_EQ(Str(CFormat("%1%") % std::size_t{123}), "123");
  EXPECT_EQ(Str(CFormat("%1%") % std::int16_t{-3}), "-3");
  EXPECT_EQ(Str(CFormat("%1%") % std::uint8_t{200}), "200");
  EXPECT_EQ(Str(CFormat("%1%") % 'A'), "65");  // a char is a small number
  EXPECT_EQ(Str(CFormat("%1%,%2%") % true % false), "1,0");
}

TEST(CFormat, StringOverloads) {
  char buffer[] = "buf";
  const Vek::string text("vek");
  EXPECT_EQ(Str(CFormat("%1%%2%%3%") % buffer % text % "lit"), "bufveklit");
}

TEST(CFormat, RealNumbers) {
  // The integer part is cut, not rounded, so 0.999 gives 0, and -0.5 keeps its sign as -0. The
  // width applies to the integer part alone: 3.5 with 4 and 1 is 0003.5. Fill on the right
  // therefore falls before the point, as in "1  .5". A negative number of decimals gives none.
  const struct {
    const char* pattern;
    double value;
    const char* expected;
  } cases[] = {
      {"%1%", 2.75, "2"},          {"%1%", 50000.0, "50000"},  {"%1%", -0.5, "-0"},        {"%1%", 0.999, "0"},
      {"%1%", -2.75, "-2"},        {"%1:0:3%", 1.25, "1.250"}, {"%1:0:2%", -0.5, "-0.50"}, {"%01:4%", 3.0, "0003"},
      {"%01:4:1%", 3.5, "0003.5"}, {"%1:0:-2%", 1.5, "1"},     {"%1:3:1%", 1.5, "1  .5"},  {"%01:4%", -5.0, "-005"},
      {"%1:-2%", 1234.0, "34"},    {"%1:0:2%", 0.0, "0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Str(CFormat(c.pattern) % c.value), c.expected);
  }
  EXPECT_EQ(Str(CFormat("%1%") % 2.5f), "2");  // float goes the same way
  // Values without a 64-bit integer part give no digits, and no crash.
  EXPECT_EQ(Str(CFormat("[%1:0:2%]") % std::numeric_limits<double>::quiet_NaN()), "[.00]");
  EXPECT_EQ(Str(CFormat("[%1%]") % -std::numeric_limits<double>::infinity()), "[-]");
  EXPECT_EQ(Str(CFormat("[%1%]") % 1e300), "[]");
}

TEST(CFormat, ManyParametersAndKnownPatterns) {
  CFormat ten("%10%|%1%");
  // The % operator returns the extended formatter, so the result is assigned back each time. %10%
  // is read as ten, not as 1 followed by a stray 0.
  for (int i = 1; i <= 10; ++i) ten = ten % i;
  EXPECT_EQ(Str(ten), "10|1");
  EXPECT_EQ(Str(CFormat("%01:4%-%02:2%-%03:2%") % 2024 % 3 % 9), "2024-03-09");
  EXPECT_EQ(Str(CFormat("%01:4%-%02:2%-%03:2%T%04:2%:%05:2%:%06:2%") % 2024 % 12 % 31 % 23 % 5 % 0),
            "2024-12-31T23:05:00");
  EXPECT_EQ(Str(CFormat("Invalid Index (%1%)") % -1), "Invalid Index (-1)");
}

TEST(CFormat, ValueSemantics) {
  const CFormat base = CFormat("%1%/%2%") % "a";
  const CFormat left = base % "b";
  const CFormat right = base % "c";
  // Both left and right were built from base, yet it still has one value and its %2% stays blank.
  EXPECT_EQ(Str(base), "a/");
  EXPECT_EQ(Str(left), "a/b");
  EXPECT_EQ(Str(right), "a/c");
  EXPECT_EQ(left.str(), left.str());  // str() changes nothing
}

// A pointer must not quietly turn into "1" through bool.
template <class T>
concept Formattable = requires(CFormat f, T v) {
  std::move(f) % v;
};
static_assert(Formattable<int> && Formattable<bool> && Formattable<const char*> && Formattable<char>);
static_assert(Formattable<long long> && Formattable<std::size_t> && Formattable<float>);
// Only pointers to char count as text; other pointers must not compile.
static_assert(!Formattable<int*> && !Formattable<const void*>);

}  // namespace
