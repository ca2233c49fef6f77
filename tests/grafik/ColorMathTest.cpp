/*
 * Checks the arithmetic on packed colours against fixed results: blending, scaling, mixing,
 * modulation, and unpacking of 15 and 16 bit pixels. The values are exact, so a change in rounding
 * or in the handling of the top byte fails here.
 */
#include <gtest/gtest.h>

#include "Common/Grafik/Image.h"

namespace {

TEST(ColorMath, Blend) {
  EXPECT_EQ(BlendColor(0xFFFFFFFF, 0xFF000000, 128), 0xFF808080u);
  EXPECT_EQ(BlendColor(0xFFFFFFFF, 0xFF000000, 0), 0xFF000000u);
  EXPECT_EQ(BlendColor(0xFFFFFFFF, 0xFF000000, 255), 0xFFFFFFFFu);
  EXPECT_EQ(BlendColor(0x12345678, 0x12345678, 77), 0x12345678u);
  // The weight runs from 0 to 255: red gives 255 * 51 / 255 = 0x33, the top byte 255 * 204 / 255 =
  // 0xCC.
  EXPECT_EQ(BlendColor(0x00FF0000, 0xFF000000, 51), 0xCC330000u);  // alpha byte blended too
}

TEST(ColorMath, ScaleMixModulate) {
  EXPECT_EQ(ScaleColor(0x80102030, 200), 0x80204060u);
  // The factor is a percentage and the top byte is kept: 0x10 * 10 = 0xA0, while 0x20 * 10 = 320
  // stops at 0xFF.
  EXPECT_EQ(ScaleColor(0x80102030, 1000), 0x80A0FFFFu);
  EXPECT_EQ(ScaleColor(0x80102030, 0), 0x80000000u);
  EXPECT_EQ(MixColor(0x00000000, 0x00640000, 50), 0x00320000u);
  // At 25 the first colour keeps 75 percent: its 200 becomes 150 (0x96) and its 100 becomes 75
  // (0x4B).
  EXPECT_EQ(MixColor(0xC8000064, 0x00C80000, 25), 0x9632004Bu);
  EXPECT_EQ(ModulateColor(0xFF8040FF, 0xFFFFFFFF), 0xFF8040FFu);
  EXPECT_EQ(ModulateColor(0xFFFFFFFF, 0x12345678), 0x12345678u);
  EXPECT_EQ(ModulateColor(0xFF804020, 0x80FF0000), 0x80800000u);
}

TEST(ColorMath, ChannelsAndPackedPixels) {
  EXPECT_EQ(SwapRedBlue(0x11223344), 0x11443322u);
  EXPECT_EQ(Color555ToRGB(0x7FFF), 0x00FFFFFFu);
  EXPECT_EQ(Color555ToRGB(0x0421), 0x00080808u);
  EXPECT_EQ(Color565ToRGB(0x07E0), 0x0000FF00u);
  // One step of six-bit green expands to 4, where one step of a five-bit channel gives 8.
  EXPECT_EQ((Color565ToRGB(0x0020) >> 8) & 0xFF, 4u);
  EXPECT_EQ(MakeRGB(0x112, 0x134, 0x156), 0x00123456u);
  uint8_t r = 0, g = 0, b = 0;
  SplitRGB(0xAB123456, r, g, b);
  EXPECT_EQ(r, 0x12);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x56);
  // Red in 20-24, green in 10-14, blue in 0-4.
  EXPECT_EQ(Spread555(0x7C00), 31u << 20);
  EXPECT_EQ(Spread555(0x03E0), 31u << 10);
  EXPECT_EQ(Spread555(0x001F), 31u);
  EXPECT_EQ(Spread565(0xF800), 31u << 20);
  EXPECT_EQ(Spread565(0x07E0), 31u << 10);  // the lowest green bit dropped
  EXPECT_EQ(Spread565(0x0020), 0u);
  EXPECT_EQ(Spread565(0x001F), 31u);
}

}  // namespace
