/*
 * Checks packing of hex text and decimal numbers into bytes, and reading packed decimal digits
 * back as text or integers. Results are turned into hex text again, so each expectation is a
 * readable string. HexToBytes also builds the inputs of the BCD test, which therefore depends on
 * it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/ByteBuffer.h"
#include "core/Conversion.h"

using namespace Vek::Conversion;

namespace {

std::string HexOf(const ByteBuffer& b) { return std::string(BytesToHex(b.Data(), b.Size()).CStr()); }

struct HexCase {
  const char* text;
  // Counts digits, not bytes. With pad, missing digits become leading zeros: "123" with count 4
  // gives 01 23. With count 5 the digits 00123 are still odd in number, so F fills the last half:
  // 00 12 3F.
  unsigned count;
  bool pad;
  const char* bytes;  // as hex text
  // A bad digit stops the conversion but keeps the bytes completed before it: "12G4" leaves 12,
  // while "0G" leaves nothing.
  bool error;
};

TEST(HexToBytes, Text) {
  const HexCase cases[] = {
      {"0AFF", 4, false, "0AFF", false},  {"0aff", 4, false, "0AFF", false}, {"0G", 2, false, "", true},
      {"12G4", 4, false, "12", true},     {"123", 3, false, "123F", false},  // a missing last digit gives 0xF
      {"123", 9, false, "123F", false},                                      // without pad the text's length counts
      {"123", 4, true, "0123", false},    {"123", 5, true, "00123F", false}, {"123456", 2, false, "12", false},
      {"123456", 3, true, "1234", false}, {"12", 0, false, "", false},       {"", 0, false, "", false},
      {"", 2, true, "00", false},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " count " + std::to_string(c.count) + (c.pad ? " pad" : ""));
    // Needs a fresh flag for each case, because a successful conversion would leave an earlier
    // true in place.
    bool error = false;
    EXPECT_EQ(HexOf(HexToBytes(Vek::string(c.text), c.count, c.pad, &error)), c.bytes);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(HexOf(HexToBytes(Vek::string(c.text), c.count, c.pad)), c.bytes);  // no flag given
  }
}

TEST(HexToBytes, ErrorFlagIsNeverCleared) {
  bool error = true;
  EXPECT_EQ(HexOf(HexToBytes(Vek::string("AB"), 2, false, &error)), "AB");
  EXPECT_TRUE(error);
}

TEST(HexToBytes, NumberAsPackedBCD) {
  EXPECT_EQ(HexOf(HexToBytes(std::int64_t{1234}, 4, false)), "1234");
  EXPECT_EQ(HexOf(HexToBytes(std::int64_t{123}, 3, false)), "123F");
  EXPECT_EQ(HexOf(HexToBytes(std::int64_t{123}, 4, true)), "0123");
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad);
    bool error = false;
    EXPECT_EQ(HexOf(HexToBytes(std::int64_t{-5}, 4, pad, &error)), "");
    EXPECT_TRUE(error);
  }
}

TEST(BCD, FromByteBuffer) {
  const ByteBuffer packed = HexToBytes(std::int64_t{20240309}, 8, false);
  EXPECT_STREQ(BCDToText(packed).CStr(), "20240309");
  EXPECT_EQ(BCDToInt64(packed, false), 20240309);
  // Packs to D0 12 34. The leading D makes the value negative when a sign is asked for; otherwise
  // it is passed over and adds nothing to the number.
  const ByteBuffer negative = HexToBytes(Vek::string("D01234"), 6, false);  // sign nibble D
  EXPECT_EQ(BCDToInt64(negative, true), -1234);
  EXPECT_EQ(BCDToInt64(negative, false), 1234);
  EXPECT_EQ(BCDToText(ByteBuffer()).Length(), 0u);
  EXPECT_EQ(BCDToInt64(ByteBuffer(), true), 0);
}

}  // namespace
