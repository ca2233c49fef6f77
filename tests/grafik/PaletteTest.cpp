/*
 * Checks Palette in memory: its size and copying, its bounds, its colour search and the grey ramp.
 * Calls outside the bounds are part of the contract, with reads giving 0 and writes giving false.
 * Palettes start out black, and the searches rely on that for the entries they do not set.
 */
#include <gtest/gtest.h>

#include "Common/Grafik/Image.h"

namespace {

TEST(Palette, ConstructionCopiesAndEquality) {
  Palette standard;
  EXPECT_EQ(standard.Entries(), 256);
  EXPECT_EQ(standard, Palette(256));
  EXPECT_NE(standard, Palette(16));
  Palette empty(0);
  EXPECT_EQ(empty.Entries(), 0);
  EXPECT_EQ(empty.Data(), nullptr);

  Palette p(4);
  ASSERT_TRUE(p.SetColor(3, 1, 2, 3));
  Palette copy(p);
  EXPECT_EQ(copy, p);
  EXPECT_EQ(copy.Blue(3), 3);
  standard = p;
  EXPECT_EQ(standard.Entries(), 4);
  EXPECT_EQ(standard.Green(3), 2);
  standard = empty;
  EXPECT_EQ(standard.Entries(), 0);
  Palette& same = p;
  p = same;
  EXPECT_EQ(p.Red(3), 1);

  EXPECT_TRUE(p.Resize(8));
  EXPECT_EQ(p, Palette(8));  // resizing blackens
  EXPECT_TRUE(p.Clear());
  EXPECT_EQ(p.Entries(), 0);
}

TEST(Palette, OutOfBoundsReadsAndWrites) {
  Palette p;
  EXPECT_EQ(p.Red(300), 0);
  EXPECT_EQ(p.Green(256), 0);
  EXPECT_FALSE(p.SetColor(256, 1, 1, 1));
  Palette none(0);
  EXPECT_EQ(none.Blue(0), 0);
  EXPECT_FALSE(none.SetColor(0, 1, 1, 1));
}

TEST(Palette, FindNearestColor) {
  Palette grey = Palette::GreyPalette(256);
  EXPECT_EQ(grey.FindNearestColor(0x808080), 128);
  EXPECT_EQ(grey.FindNearestColor(0x808081), 128);

  Palette two(2);
  two.SetColor(0, 0xFF, 0xFF, 0xFF);
  EXPECT_EQ(two.FindNearestColor(0x404040), 1);  // distance 576
  EXPECT_EQ(two.FindNearestColor(0x808080), 0);  // both at 945 or more
  EXPECT_EQ(two.FindNearestColor(0xFFFFFF), 0);

  Palette tie(2);
  tie.SetColor(1, 0x50, 0x50, 0x50);
  // 0x28 is 40, halfway between 0 and 0x50, which is 80.
  EXPECT_EQ(tie.FindNearestColor(0x282828), 0);  // equal distance keeps the lower index
  Palette exact(3);
  exact.SetColor(1, 9, 9, 9);
  exact.SetColor(2, 9, 9, 9);
  // The top byte of the colour is ignored, and of two equal entries the first is returned.
  EXPECT_EQ(exact.FindNearestColor(0xFF090909), 1);
  EXPECT_EQ(Palette(0).FindNearestColor(0x123456), 0);
}

TEST(Palette, GreyRamp) {
  const Palette& two = Palette::GreyPalette(2);
  EXPECT_EQ(two.Entries(), 2);
  EXPECT_EQ(two.Red(0), 0);
  EXPECT_EQ(two.Blue(1), 255);
  const Palette& full = Palette::GreyPalette(256);
  // The second call refills the same object, so two now has 256 entries as well; a caller that
  // needs to keep a ramp has to copy it.
  EXPECT_EQ(&full, &two);  // one shared ramp
  EXPECT_EQ(full.Green(100), 100);
  const Palette& one = Palette::GreyPalette(1);
  EXPECT_EQ(one.Entries(), 1);
  EXPECT_EQ(one.Red(0), 0);
  EXPECT_EQ(Palette::GreyPalette(0).Entries(), 0);
}

}  // namespace
