/*
 * Checks a glyph font from its text form to the image file made from it. AllGlyphs builds a
 * complete font in memory, or one with a glyph left out or doubled, and the parser tests use it
 * and damaged copies of it. The last two tests read the shipped font: one looks at its block
 * glyphs and for blank ones, the other writes the glyph image, loads it back and compares pixels
 * with the parsed font.
 */
#include "tools/lib/FontArt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Common/Grafik/GfxImage.h"
#include "core/MemoryStream.h"
#include "tests/tools/AssetSources.h"

namespace {

// Art for every glyph: glyph c has its row c % 12 set to the pattern.
std::string AllGlyphs(int skip = -1, int twice = -1) {
  // No code equals the default -1, so a plain AllGlyphs() holds all 256 glyphs once.
  std::string art = "# test font\n";
  for (int code = 0; code < 256; ++code) {
    if (code == skip) continue;
    for (int n = 0; n < (code == twice ? 2 : 1); ++n) {
      char head[16];
      std::snprintf(head, sizeof head, "glyph %02X\n", code);
      art += head;
      for (int y = 0; y < 12; ++y) art += (y == code % 12) ? "#......#\n" : "........\n";
      art += "\n";
    }
  }
  return art;
}

TEST(FontArt, ReadsEveryGlyphRowByRow) {
  Tools::GlyphFont font;
  std::string error;
  ASSERT_TRUE(Tools::ParseFontArt(AllGlyphs(), font, error)) << error;
  // The pattern sets the first and last of eight bits, 0x80 | 0x01. It is its own mirror image, so
  // it does not tell which end is the high bit.
  EXPECT_EQ(font.rows[0][0], 0x81);
  EXPECT_EQ(font.rows[0][1], 0x00);
  // Glyph 13 has its pattern in row 13 % 12 = 1.
  EXPECT_EQ(font.rows[13][1], 0x81);
  EXPECT_TRUE(font.Pixel(255, 7, 255 % 12));
  EXPECT_FALSE(font.Pixel(255, 1, 255 % 12));
}

TEST(FontArt, RefusesBrokenArt) {
  std::string cut = AllGlyphs();
  // A row takes 9 characters and a blank line ends the glyph, so 40 characters less leave glyph FF
  // with seven whole rows and a piece of the eighth.
  cut.resize(cut.size() - 40);
  std::string wide = AllGlyphs();
  wide.replace(wide.find("........"), 8, ".........");
  std::string stray = AllGlyphs();
  stray.replace(stray.find("........"), 8, "...x....");
  // The messages give codes in hexadecimal: leaving out 65 is reported as glyph 41.
  struct Case {
    std::string art;
    const char* says;
  } cases[] = {
      {AllGlyphs(65), "glyph 41 is missing"},
      {AllGlyphs(-1, 7), "glyph 07 is drawn twice"},
      {cut, "needs 12 rows"},
      {wide, "needs 12 rows"},
      {stray, "only '#' and '.'"},
      {"glyph G1\n", "hexadecimal"},
      {"hello\n", "expected \"glyph XX\""},
  };
  for (const Case& c : cases) {
    Tools::GlyphFont font;
    std::string error;
    EXPECT_FALSE(Tools::ParseFontArt(c.art, font, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(FontArt, ShippedFontHasTheBlocksTheScreenUses) {
  Tools::GlyphFont font;
  std::string error;
  ASSERT_TRUE(Tools::ParseFontArt(AssetSource("font/cp437.txt"), font, error)) << error;
  for (int y = 0; y < 12; ++y) {
    EXPECT_EQ(font.rows[219][y], 0xFF) << "full block row " << y;
    EXPECT_EQ(font.rows[32][y], 0x00) << "space row " << y;
    EXPECT_EQ(font.rows[0][y], 0x00) << "glyph 0 row " << y;
    EXPECT_EQ(font.rows[220][y], y >= 6 ? 0xFF : 0x00) << "lower half row " << y;
    EXPECT_EQ(font.rows[223][y], y < 6 ? 0xFF : 0x00) << "upper half row " << y;
  }
  // Every printable character and line glyph draws something.
  for (int code = 33; code < 256; ++code) {
    // Glyph 255 may be blank, like the space, which the loop starts after.
    if (code == 255) continue;
    bool any = false;
    for (int y = 0; y < 12; ++y) any = any || font.rows[code][y] != 0;
    EXPECT_TRUE(any) << "glyph " << code << " is blank";
  }
}

TEST(FontArt, GlyphImageLaysGlyphsOutInFourRowsOf64) {
  Tools::GlyphFont font;
  std::string error;
  ASSERT_TRUE(Tools::ParseFontArt(AssetSource("font/cp437.txt"), font, error)) << error;
  const auto file = std::filesystem::temp_directory_path() / ("glyphs-" + std::to_string(::getpid()) + ".igf");
  ASSERT_TRUE(Tools::WriteGlyphImage(font, file.string(), error)) << error;
  std::string bytes;
  ASSERT_TRUE(Tools::ReadFile(file.string(), bytes));
  std::filesystem::remove(file);
  MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
  Vek::Graphic::Image image(1, 1, 8);
  ASSERT_TRUE(image.Load(stream));
  ASSERT_EQ(image.GetWidth(), 512u);
  ASSERT_EQ(image.GetHeight(), 48u);
  ASSERT_EQ(image.GetDepth(), 15u);
  for (int code : {0, 3, 65, 177, 205, 219, 254}) {
    // The low six bits give the column and the rest the row: 219 is column 27 of row 3, so its
    // cell starts at pixel (216, 36).
    const unsigned left = (code & 63) * 8, top = (code >> 6) * 12;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(image.GetPixel(left + x, top + y), font.Pixel(code, x, y) ? 0x7FFFu : 0u)
            << "glyph " << code << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
