/*
 * Draws an 80 by 25 text screen in memory, cell by cell with the font from the assets, and checks
 * that Tools::ReadScreenText turns the picture back into rows of characters. Screen holds the raw
 * pixels and Ppm() puts a header in front of them, so a test can join good pixels to a wrong
 * header. The second test hands over damaged or wrongly sized pictures and looks for telling words
 * in the error.
 */
#include "tools/lib/ScreenText.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/tools/AssetSources.h"

namespace {

// A cell is 8 by 12 pixels, so 640 / 8 gives 80 columns and 300 / 12 gives 25 rows.
constexpr int kWidth = 640, kHeight = 300;

// A picture of the text screen drawn with a font, cell by cell.
class Screen {
 public:
  Screen() : rgb_(static_cast<size_t>(kWidth) * kHeight * 3, 0) {}
  void Put(int column, int row, const Tools::GlyphFont& font, unsigned char code, std::uint32_t ink,
           std::uint32_t paper) {
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 8; ++x) Pixel(column * 8 + x, row * 12 + y, font.Pixel(code, x, y) ? ink : paper);
  }
  void Print(int column, int row, const Tools::GlyphFont& font, const std::string& text, std::uint32_t ink,
             std::uint32_t paper) {
    // Codes from 0x80 up are negative where char is signed, hence the cast before Put.
    for (size_t i = 0; i < text.size(); ++i)
      Put(column + static_cast<int>(i), row, font, static_cast<unsigned char>(text[i]), ink, paper);
  }
  // Stores red, green, blue, as P6 wants them. x and y must lie inside the picture: the last
  // pixel, 639 and 299, starts at byte 575997 of 576000.
  void Pixel(int x, int y, std::uint32_t colour) {
    const size_t at = (static_cast<size_t>(y) * kWidth + x) * 3;
    rgb_[at] = static_cast<char>(colour >> 16);
    rgb_[at + 1] = static_cast<char>(colour >> 8);
    rgb_[at + 2] = static_cast<char>(colour);
  }
  std::string Ppm(const std::string& header = "P6\n640 300\n255\n") const { return header + rgb_; }

 private:
  std::string rgb_;
};

Tools::GlyphFont ShippedFont() {
  Tools::GlyphFont font;
  std::string error;
  // EXPECT and not ASSERT, because gtest's ASSERT macros only work in functions that return void.
  EXPECT_TRUE(Tools::ParseFontArt(AssetSource("font/cp437.txt"), font, error)) << error;
  return font;
}

TEST(ScreenText, ReadsTextInAnyTwoColoursBack) {
  const Tools::GlyphFont font = ShippedFont();
  Screen screen;
  screen.Print(0, 24, font, "Hearts: 2000/2000  Gold Hearts: 10/10", 0x000000, 0x838383);
  screen.Print(35, 18, font, "Well done!", 0x55FF55, 0x000000);
  screen.Print(0, 0, font, "~{|}", 0xFFFFFF, 0x0000AA);
  screen.Put(10, 5, font, 0xB1, 0xFF5555, 0x000000);  // a shade glyph
  screen.Put(11, 5, font, 'A', 0xFFFFFF, 0x000000);
  screen.Pixel(11 * 8 + 3, 5 * 12 + 11, 0x123456);  // a third colour in the cell
  screen.Put(12, 5, font, ' ', 0x000000, 0x838383);

  std::vector<std::string> rows;
  std::string error;
  ASSERT_TRUE(Tools::ReadScreenText(screen.Ppm(), font, rows, error)) << error;
  ASSERT_EQ(rows.size(), 25u);
  for (const std::string& row : rows) EXPECT_EQ(row.size(), 80u);
  // The text takes 37 columns and 43 spaces fill the row up to 80.
  EXPECT_EQ(rows[24], "Hearts: 2000/2000  Gold Hearts: 10/10" + std::string(43, ' '));
  EXPECT_EQ(rows[18].substr(30, 20), "     Well done!     ");
  EXPECT_EQ(rows[0].substr(0, 5), "~{|} ");
  // Column 9 was never drawn and reads as a space. The shade glyph in 10 and the three colours in
  // 11 both become '?', while 12 is a space on grey paper.
  EXPECT_EQ(rows[5].substr(9, 5), " ??  ");
  EXPECT_EQ(rows[12], std::string(80, ' '));
}

TEST(ScreenText, RefusesWhatIsNoPictureOfTheTextScreen) {
  const Tools::GlyphFont font = ShippedFont();
  const std::string whole = Screen().Ppm();
  // The usual header is 15 bytes long, so whole.substr(15) is the pixels alone. The 640x480 case
  // also shows that a comment line in the header is skipped, since the size behind it is reported.
  struct Case {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"P5\n640 300\n255\n" + whole.substr(15), "not a binary PPM"},
      {"P6\n640 300\n65535\n", "header"},
      {"P6\n640\n", "header"},
      {Screen().Ppm("P6\n# comment\n640 480\n255\n"), "640x480, not the 640x300"},
      {whole.substr(0, whole.size() - 1), "cut short"},
  };
  for (const Case& c : cases) {
    // The list is filled beforehand to show that a refused picture leaves the caller's rows
    // untouched.
    std::vector<std::string> rows = {"kept"};
    std::string error;
    EXPECT_FALSE(Tools::ReadScreenText(c.bytes, font, rows, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(rows, std::vector<std::string>{"kept"});
  }
}

}  // namespace
