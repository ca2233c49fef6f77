/*
 * Compiles icon art from text and checks the two byte strings that come out: the image, which is a
 * header, a palette, pixels and a mask, and the group that describes it. Broken art must be
 * refused, and the shipped icon must compile.
 */
#include "tools/lib/IconArt.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/tools/AssetSources.h"
#include "tests/tools/CompiledBytes.h"

namespace {

using ToolsTest::Byte;
using ToolsTest::U16;
using ToolsTest::U32;

// Offsets into the image: the palette follows the 40 header bytes, the pixels start at 40 + 1024 =
// 1064 and the mask at 1064 + 256 = 1320.
constexpr size_t kColours = 40;
constexpr size_t kPixels = kColours + 256 * 4;
constexpr size_t kMask = kPixels + 16 * 16;

TEST(IconArt, CompilesGroupAndBottomUpImageWithMask) {
  // The first and last rows each have one opaque pixel, at opposite ends, so a picture flipped
  // either way fails.
  std::string art = "colour R ff0000\ncolour g 00ff00\nart\n";
  art += "R...............\n";
  for (int y = 1; y < 15; ++y) art += "gggggggggggggggg\n";
  art += "...............g\n";
  Tools::IconResources icon;
  std::string error;
  ASSERT_TRUE(Tools::CompileIconArt(art, 7, icon, error)) << error;

  ASSERT_EQ(icon.image.size(), kMask + 16 * 4);
  EXPECT_EQ(U32(icon.image, 0), 40u);
  EXPECT_EQ(U32(icon.image, 4), 16u);
  EXPECT_EQ(U32(icon.image, 8), 32u);  // colour rows and mask rows
  EXPECT_EQ(U16(icon.image, 14), 8u);
  EXPECT_EQ(U32(icon.image, kColours + 4), 0xFF0000u);  // entry 1: red as blue, green, red, 0
  EXPECT_EQ(U32(icon.image, kColours + 8), 0x00FF00u);
  // The file's first colour row is the art's last row.
  EXPECT_EQ(Byte(icon.image, kPixels + 0), 0u);
  // Palette entries follow the order of the colour lines after 0 for '.', so R is 1 and g is 2.
  EXPECT_EQ(Byte(icon.image, kPixels + 15), 2u);
  EXPECT_EQ(Byte(icon.image, kPixels + 15 * 16), 1u);
  // Mask: transparent pixels set, most significant bit first.
  EXPECT_EQ(Byte(icon.image, kMask + 0), 0xFFu);
  // Only column 15 is opaque in this row, which clears the lowest bit of the second byte. Mask
  // rows are 4 bytes apart, though 16 pixels fill just 2.
  EXPECT_EQ(Byte(icon.image, kMask + 1), 0xFEu);
  EXPECT_EQ(Byte(icon.image, kMask + 4), 0x00u);
  EXPECT_EQ(Byte(icon.image, kMask + 15 * 4), 0x7Fu);
  EXPECT_EQ(Byte(icon.image, kMask + 15 * 4 + 1), 0xFFu);

  ASSERT_EQ(icon.group.size(), 6u + 14u);
  EXPECT_EQ(U16(icon.group, 2), 1u);
  EXPECT_EQ(U16(icon.group, 4), 1u);
  EXPECT_EQ(Byte(icon.group, 6), 16u);
  EXPECT_EQ(U16(icon.group, 12), 8u);
  EXPECT_EQ(U32(icon.group, 14), icon.image.size());
  EXPECT_EQ(U16(icon.group, 18), 7u);
}

TEST(IconArt, RefusesBrokenArt) {
  const std::string row = "................\n";
  std::string rows;
  for (int y = 0; y < 16; ++y) rows += row;
  // A row is 17 characters with its line end, so substr(17) drops one row, and 16 * 17 - 2 cuts
  // the last dot and line end.
  const std::string bad[] = {
      "art\n" + row,                                 // too few rows
      "art\nX" + row.substr(1) + rows.substr(17),    // no colour for X
      "colour X 12345\nart\n" + rows,                // short colour
      "colour . 000000\nart\n" + rows,               // '.' is transparent
      "art\n" + rows.substr(0, 16 * 17 - 2) + "\n",  // short last row
  };
  for (const std::string& art : bad) {
    Tools::IconResources icon;
    std::string error;
    EXPECT_FALSE(Tools::CompileIconArt(art, 1, icon, error)) << art;
  }
}

TEST(IconArt, ShippedIconCompiles) {
  Tools::IconResources icon;
  std::string error;
  EXPECT_TRUE(Tools::CompileIconArt(AssetSource("icon/pelvora.txt"), 1, icon, error)) << error;
}

}  // namespace
