/*
 * Checks text conversion between UTF-8, UTF-16, Latin-1 and plain widening by comparing results
 * with expected bytes or units. Two tables feed parameterised suites: one decodes UTF-8 and, for
 * rows marked as reversible, encodes the result back; the other only encodes UTF-16. Most
 * comparisons go through a hex dump, so a failure shows the exact bytes instead of unprintable
 * text. The remaining tests cover the code point range, Latin-1, null pointers and long text. The
 * rule behind the ill-formed rows is that a bad sequence vanishes while its valid neighbours stay.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Conversion.h"

using namespace Vek::Conversion;

namespace {

Vek::string Bytes(std::initializer_list<unsigned char> bytes) {
  Vek::string s;
  for (unsigned char b : bytes) s += static_cast<char>(b);
  return s;
}

// Gives two digits per byte with one blank between bytes. The cast matters because char may be
// signed: 0xC3 would turn negative and b >> 4 would index before the table. As unsigned it gives
// 12 and 3, so "C3".
std::string Hex(const Vek::string& s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned i = 0; i < s.Length(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Writes four digits per unit, highest first, by shifting 12, 8, 4 and 0 bits. 0x20AC becomes
// "20AC", and 0x0062 keeps its leading zeros as "0062".
std::string Hex(const std::u16string& s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char16_t u : s) {
    if (!out.empty()) out += ' ';
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
  }
  return out;
}

struct Utf8Case {
  const char* name;
  Vek::string utf8;
  std::u16string utf16;
  bool roundTrips;  // UTF16ToUTF8 of utf16 gives utf8 back
  // GoogleTest finds this function by argument-dependent lookup and prints the row's name instead
  // of dumping the object's bytes.
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, DecodesToUnits) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(Hex(UTF8ToUTF16(c.utf8)), Hex(c.utf16));
  // Rows with ill-formed input lose bytes in decoding, so encoding their units cannot give the
  // input back.
  if (c.roundTrips) {
    EXPECT_EQ(Hex(UTF16ToUTF8(c.utf16)), Hex(c.utf8));
  }
}

// The first nine rows are well-formed and sit largely at length boundaries; the others are
// ill-formed. A byte that interrupts a sequence is examined again as a start of its own: E2 82 'A'
// keeps the 'A', and C3 C3 A4 drops the first lead but decodes the second as 0x00E4. The rows with
// an inner zero pass a length, since a literal taken as a C string would end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    ::testing::Values(
        Utf8Case{"Empty", Vek::string(), u"", true},
        Utf8Case{"Ascii", Vek::string("C:\\a/b.txt"), u"C:\\a/b.txt", true},
        Utf8Case{"TwoByte", Bytes({0xC3, 0xA4}), u"\u00E4", true},
        Utf8Case{"ThreeByteEuro", Bytes({0xE2, 0x82, 0xAC}), u"\u20AC", true},
        Utf8Case{"LastBmp", Bytes({0xEF, 0xBF, 0xBF}), std::u16string(1, char16_t(0xFFFF)), true},
        Utf8Case{"FirstSupplementary", Bytes({0xF0, 0x90, 0x80, 0x80}), std::u16string({0xD800, 0xDC00}), true},
        Utf8Case{"LastCodePoint", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), std::u16string({0xDBFF, 0xDFFF}), true},
        Utf8Case{"Emoji", Bytes({'a', 0xF0, 0x9F, 0x98, 0x80, 'b'}), std::u16string({'a', 0xD83D, 0xDE00, 'b'}), true},
        Utf8Case{"InnerZero", Vek::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        // Ill-formed input is dropped, never decoded into units.
        Utf8Case{"EncodedSurrogate", Bytes({0xED, 0xA0, 0x80}), u"", false},
        Utf8Case{"EncodedLowSurrogate", Bytes({'x', 0xED, 0xBF, 0xBF, 'y'}), u"xy", false},
        Utf8Case{"OverlongSlashTwoBytes", Bytes({0xC0, 0xAF}), u"", false},
        Utf8Case{"OverlongDotThreeBytes", Bytes({'.', 0xE0, 0x80, 0xAE, '.'}), u"..", false},
        Utf8Case{"OverlongFourBytes", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), u"", false},
        Utf8Case{"OverlongNul", Bytes({0xC0, 0x80, 'a'}), u"a", false},
        Utf8Case{"AboveMaximum", Bytes({0xF4, 0x90, 0x80, 0x80, 'z'}), u"z", false},
        Utf8Case{"FiveByteLead", Bytes({0xF8, 0x88, 0x80, 0x80, 0x80, 'q'}), u"q", false},
        Utf8Case{"StrayContinuation", Bytes({'a', 0x80, 0xBF, 'b'}), u"ab", false},
        Utf8Case{"ExtraContinuation", Bytes({0xC3, 0xA4, 0xA4, 'b'}), u"\u00E4b", false},
        Utf8Case{"CutByByte", Bytes({0xE2, 0x82, 'A'}), u"A", false},
        Utf8Case{"CutByEnd", Bytes({'A', 0xF0, 0x9F, 0x98}), u"A", false},
        Utf8Case{"LeadThenLead", Bytes({0xC3, 0xC3, 0xA4}), u"\u00E4", false}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

struct Utf16Case {
  const char* name;
  std::u16string utf16;
  Vek::string utf8;
  friend void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.name; }
};

class Utf16Encoding : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Encoding, EncodesToBytes) { EXPECT_EQ(Hex(UTF16ToUTF8(GetParam().utf16)), Hex(GetParam().utf8)); }

// TwoByteBoundary covers both sides of each length change: 0x7F takes one byte, 0x80 and 0x7FF
// take two, 0x800 takes three. In HighThenHighThenLow the first high unit is dropped and the
// second still pairs: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16Encoding,
    ::testing::Values(Utf16Case{"HighThenLetter", std::u16string({0xD800, 0x0041}), Vek::string("A")},
                      Utf16Case{"TrailingHigh", std::u16string({'o', 'k', 0xDBFF}), Vek::string("ok")},
                      Utf16Case{"HighThenHighThenLow", std::u16string({0xD800, 0xD83D, 0xDE00}),
                                Bytes({0xF0, 0x9F, 0x98, 0x80})},
                      // A lone low surrogate is dropped rather than turned into a
                      // character of its low ten bits (0xDC2F would otherwise give '/').
                      Utf16Case{"LoneLowSurrogate", std::u16string({'a', 0xDC2F, 'b'}), Vek::string("ab")},
                      Utf16Case{"TwoByteBoundary", std::u16string({0x7F, 0x80, 0x7FF, 0x800}),
                                Bytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80})},
                      Utf16Case{"ZeroUnit", std::u16string(u"a\0", 2), Vek::string("a\0", 2)}),
    [](const ::testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.name); });

TEST(Utf8, EveryScalarValueRoundTrips) {
  // Each value is visited below 0x3000, and one in 61 from there on to keep the run short. As 61
  // and 64 share no factor, the low six bits, which fill the last UTF-8 byte, still take on all
  // their values.
  for (std::uint32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 61)) {
    // Surrogates are not scalar values and have no UTF-8 form, so they cannot round-trip.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::u16string wide;
    if (cp > 0xFFFF) {
      // For 0x1F600 the high unit is 0xD800 + (0xF600 >> 10) = 0xD83D and the low unit is 0xDC00 +
      // 0x200 = 0xDE00. The low unit can be taken from cp directly because subtracting 0x10000
      // leaves the low ten bits alone.
      wide = {char16_t(0xD800 + ((cp - 0x10000) >> 10)), char16_t(0xDC00 + (cp & 0x3FF))};
    } else {
      wide = std::u16string(1, char16_t(cp));
    }
    ASSERT_EQ(UTF8ToUTF16(UTF16ToUTF8(wide)), wide) << "code point " << cp;
  }
}

TEST(Latin1, ToUtf8AndBack) {
  // A Latin-1 byte from 0x80 upwards becomes two bytes: 0xE9 splits into 3 and 0x29, giving C3 A9.
  EXPECT_EQ(Hex(Latin1ToUTF8(Bytes({'a', 0xE9, 0x80, 0xFF}))), "61 C3 A9 C2 80 C3 BF");
  EXPECT_EQ(Hex(UTF8ToLatin1(Bytes({0xC3, 0xA9}))), "E9");
  EXPECT_EQ(Hex(Latin1ToUTF16(Bytes({0xE9, 'b'}))), "00E9 0062");
  EXPECT_EQ(Latin1ToUTF8(Vek::string()).Length(), 0u);
}

TEST(Latin1, DropsWhatItCannotHold) {
  // The euro sign (0x20AC) has no Latin-1 byte; an overlong 'A' is no 'A'.
  EXPECT_EQ(Hex(UTF8ToLatin1(Bytes({'x', 0xE2, 0x82, 0xAC, 'y'}))), "78 79");
  // Decoded without a length check, C1 81 would be (1 << 6) + 1 = 0x41.
  EXPECT_EQ(Hex(UTF8ToLatin1(Bytes({0xC1, 0x81, 'B'}))), "42");
  EXPECT_EQ(Hex(UTF8ToLatin1(Bytes({0xF0, 0x9F, 0x98, 0x80}))), "");
}

// Widening copies each byte into one unit, so C3 A4 stays two units where UTF8ToUTF16 would make
// the single unit 00E4.
TEST(NarrowWide, WideningDoesNotDecode) {
  EXPECT_EQ(Hex(ToWide(Bytes({0xC3, 0xA4}))), "00C3 00A4");
  // The literal is split because 'a' is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(Hex(ToWide("\xFF"
                       "a")),
            "00FF 0061");
  EXPECT_EQ(ToWide(u"\u20AC"), u"\u20AC");
  EXPECT_EQ(ToWide(static_cast<const char*>(nullptr)), u"");
}

// Narrowing is not the mirror of widening: wide text is encoded as UTF-8, while text that is
// narrow already passes through unchanged. A null pointer gives an empty string.
TEST(NarrowWide, NarrowingEncodes) {
  EXPECT_EQ(Hex(ToNarrow(u"\u00E4")), "C3 A4");
  EXPECT_EQ(ToNarrow(Vek::string("abc")), Vek::string("abc"));
  EXPECT_EQ(ToNarrow("abc"), Vek::string("abc"));
  EXPECT_EQ(ToNarrow(static_cast<const char*>(nullptr)).Length(), 0u);
}

// The text has 2000 units and 3000 bytes. Mixing two-byte and one-byte characters means a
// multi-byte sequence can fall across a block edge, in either direction of conversion.
TEST(Utf16ToUtf8, LongTextCrossesTheAppendBlock) {
  std::u16string wide;
  Vek::string expected;
  for (int i = 0; i < 1000; ++i) {
    wide += u"\u00E4z";
    expected += "\xC3\xA4z";
  }
  EXPECT_EQ(UTF16ToUTF8(wide), expected);
  EXPECT_EQ(UTF8ToUTF16(expected), wide);
}

}  // namespace
