/*
 * Exercises Font as a table of letter images: measuring text, printing it, reading two binary
 * layouts, saving, and changing colours. Letter makes solid images and Bytes spells out input
 * files byte by byte, so the expected widths, pixels and failures can be worked out by hand. Input
 * reaches the font through a MemoryStream or through files in a temporary folder, and printed
 * output is read back from the bytes of a BufferPage. Images handed to SetLetter belong to the
 * font from then on, so the tests do not delete them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Common/Grafik/Image.h"
#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "platform/testing/TempFolder.h"
#include "tests/grafik/RasterTestSupport.h"

using RasterTest::BufferPage;
using Vek::Font;
using Vek::Graphic::Image;

namespace {

// The value must already be in the pixel format of the given depth, such as 0x7FFF for white at 15
// bits, because it is stored without conversion.
Image* Letter(unsigned width, unsigned height, unsigned depth = 16, uint32_t value = 0xFFFF) {
  Image* image = new Image(width, height, depth, 0, 0);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) image->PutPixel(x, y, value);
  return image;
}

// Each appender returns the object, so a chain of calls reads in file order. Wider values go low
// byte first: u16(0x1234) appends 0x34, then 0x12.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& u8(uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  Bytes& fill(size_t n, uint8_t v) {
    data.insert(data.end(), n, v);
    return *this;
  }
};

TEST(Font, MeasuresFixedAndProportional) {
  Font fixed(8, 12);
  // The spacing of 1 stands between letters and not after the last: 3 * 8 + 2 = 26.
  EXPECT_EQ(fixed.TextLength("abc"), 26);
  EXPECT_EQ(fixed.TextLength(""), 0);
  EXPECT_EQ(fixed.TextLength(static_cast<const char*>(nullptr)), 0);
  Font proportional(false);
  proportional.SetLetter('a', Letter(5, 3));
  proportional.SetLetter('b', Letter(6, 4));
  proportional.SetLetter('c', Letter(7, 9));
  // 5 + 6 + 7 plus two gaps makes 20. 'z' has no image, so "zz" below adds neither widths nor a
  // gap.
  EXPECT_EQ(proportional.TextLength("abc"), 20);
  EXPECT_EQ(proportional.TextLength("a"), 5);
  EXPECT_EQ(proportional.TextLength("zz"), 0);
  EXPECT_EQ(proportional.TextHeight("ab"), 4);
  // The interface measures a Vek::string the same way; an empty text gives
  // the height of the sample letters.
  proportional.SetLetter('g', Letter(3, 14));
  // At 11 this letter stays below the 14 of 'g', which therefore decides the height of an empty
  // text.
  proportional.SetLetter(0xC4, Letter(3, 11));
  const Interface::IFont& font = proportional;
  EXPECT_EQ(font.TextLength(Vek::string("abc")), 20);
  EXPECT_EQ(font.TextHeight(Vek::string("")), 14);
  EXPECT_EQ(proportional.TextHeight(""), 14);
  // Where char is signed, this character is negative; it must be taken as the byte 0xC4 to find
  // its letter.
  EXPECT_EQ(proportional.TextLength("\xC4"), 3);
  EXPECT_EQ(font.Spacing(), 1);
}

TEST(Font, FixedWidthGrowsWithWiderLetters) {
  Font font(true);
  // The common width follows the widest letter set so far: 9 raises it, and the later 4 does not
  // lower it.
  font.SetLetter('x', Letter(9, 2));
  EXPECT_EQ(font.LetterWidth(), 9);
  font.SetLetter('x', Letter(4, 2));  // replaces and deletes the former image
  EXPECT_EQ(font.LetterWidth(), 9);
  EXPECT_EQ(font.GetLetter('x')->GetWidth(), 4u);
  EXPECT_EQ(font.GetLetter(300), nullptr);
  EXPECT_EQ(font.Depth(), 16);
  font.Clear();
  EXPECT_TRUE(font.Letters().empty());
  EXPECT_EQ(font.Depth(), 0);
  font.CreateEmpty(6, 7);
  EXPECT_EQ(font.Letters().size(), 256u);
  Font empty;
  EXPECT_FALSE(empty.FixedWidth());
  EXPECT_EQ(empty.Letters().size(), 256u);
}

TEST(Font, PrintsThroughRunListsOrTheKey) {
  Font font(false);
  // 'a': 2 x 1, pixel 0 is the key 0, pixel 1 lit, with a run list.
  Image* a = new Image(2, 1, 16, 0, 0);
  a->PutPixel(1, 0, 0x1234);
  a->Compress(true);
  // 'b': the same pixels, no run list, key 0x1234: the lit pixel is left out.
  Image* b = new Image(2, 1, 16, 0, 0);
  b->PutPixel(0, 0, 0x4321);
  b->PutPixel(1, 0, 0x1234);
  // Red 0x10 >> 3 = 2, green 0x24 >> 2 = 9 and blue 0x38 >> 3 = 7 pack to 0x1000 + 0x0120 + 7 =
  // 0x1127. Neither pixel of 'b' has that value, so both are printed.
  b->SetTransparentColor(0x102438);  // 5-6-5: 0x1127
  font.SetLetter('a', a);
  font.SetLetter('b', b);
  // Filling with 0x11 makes an untouched pixel read 0x1111, which tells a skipped pixel from one
  // overwritten with the key 0.
  BufferPage page(16, 1, 16, 0x11);
  EXPECT_TRUE(font.PrintText(&page, 1, 0, "a?b", Vek::Graphic::Image::FlagRunListIfAny));
  uint16_t px[16];
  std::memcpy(px, page.Bytes().data(), sizeof px);
  EXPECT_EQ(px[1], 0x1111);  // the run list leaves pixel 0 out
  EXPECT_EQ(px[2], 0x1234);
  // '?' has no image and does not advance: 'b' starts at 1 + 2 + 1.
  EXPECT_EQ(px[4], 0x4321);
  EXPECT_EQ(px[5], 0x1234);  // b's key is 0x1127, not this pixel
  // A null text is a failure, while an empty one succeeds with nothing to draw.
  EXPECT_FALSE(font.PrintText(&page, 0, 0, static_cast<const char*>(nullptr), 0));
  EXPECT_TRUE(font.PrintText(&page, 0, 0, Vek::string(""), 0));
}

TEST(Font, PrintUsesOffsets) {
  Font font(4, 4);
  font.SetLetter('a', Letter(1, 1));
  font.SetYOffset(2);
  BufferPage page(16, 4, 16, 0);
  font.PrintText(&page, 0, 0, "aa", 0);
  uint16_t px[64];
  std::memcpy(px, page.Bytes().data(), sizeof px);
  // The page holds 16 pixels per row, so 2 * 16 is the start of row 2, where the vertical offset
  // moves the text.
  EXPECT_EQ(px[2 * 16 + 0], 0xFFFF);
  EXPECT_EQ(px[2 * 16 + 5], 0xFFFF);  // fixed advance 4 + spacing 1
}

TEST(Font, ReadsFontFiles) {
  Bytes file;
  // The byte 3 marks a font. After the next byte come the letter count and chunk id 1, then for
  // each letter its code, width, height and pixels row by row. The closing 0 stands where another
  // chunk id would be.
  file.u8(3).u8(4).u32(3).u32(1);
  file.u32('A').u32(2).u32(1).u16(0xAAAA).u16(0xBBBB);
  // The reader still has to consume this letter's pixel, or 'B' would be read from the wrong
  // position.
  file.u32(300).u32(1).u32(1).u16(0x1111);  // beyond the byte codes: skipped
  file.u32('B').u32(1).u32(2).u16(0xCCCC).u16(0xDDDD);
  file.u32(0);
  MemoryStream stream(file.data.data(), static_cast<uint32_t>(file.data.size()), 1);
  Font font(8, 12);
  ASSERT_TRUE(font.LoadFrom(stream, "f"));
  ASSERT_NE(font.GetLetter('A'), nullptr);
  EXPECT_EQ(font.GetLetter('A')->GetDepth(), 16u);
  EXPECT_EQ(font.GetLetter('A')->GetPixel(1, 0), 0xBBBBu);
  EXPECT_EQ(font.GetLetter('B')->GetPixel(0, 1), 0xDDDDu);
  EXPECT_EQ(font.Letters().count(300), 0u);
  EXPECT_EQ(font.LetterWidth(), 8);  // sizes are not changed
}

TEST(Font, FontFilesThatEndEarlyOrLie) {
  struct Row {
    const char* name;
    Bytes bytes;
    bool ok;
    int letters;
  };
  // Only a wrong or absent first byte makes the load fail. Once the header is accepted, data that
  // ends early or makes no sense still gives true, with the letters completed up to then.
  std::vector<Row> rows;
  rows.push_back({"not a font", Bytes().u8(4), false, 0});
  rows.push_back({"empty", Bytes(), false, 0});
  rows.push_back({"unknown chunk, then end", Bytes().u8(3).u8(4).u32(1).u32(7).u32(0), true, 0});
  rows.push_back({"header only", Bytes().u8(3), true, 0});
  rows.push_back({"huge count", Bytes().u8(3).u8(4).u32(0xFFFFFFFF).u32(1).u32('A').u32(1).u32(1).u16(5), true, 1});
  // All 70000 * 2 = 140000 pixel bytes are present, so it is the width that keeps this letter out,
  // not missing data.
  rows.push_back(
      {"wider than 65535", Bytes().u8(3).u8(4).u32(1).u32(1).u32('A').u32(70000).u32(1).fill(140000, 0), true, 0});
  rows.push_back(
      {"more pixels than bytes", Bytes().u8(3).u8(6).u32(1).u32(1).u32('A').u32(1000).u32(1000).fill(16, 0), true, 0});
  rows.push_back({"chunk id cut short", Bytes().u8(3).u8(4).u32(1).u16(1), true, 0});
  for (Row& r : rows) {
    MemoryStream stream(r.bytes.data.data(), static_cast<uint32_t>(r.bytes.data.size()), 1);
    Font font(false);
    // Emptying the table first makes the size below count loaded letters only, whatever the
    // constructor put there.
    font.Clear();
    EXPECT_EQ(font.LoadFrom(stream, "x"), r.ok) << r.name;
    EXPECT_EQ(static_cast<int>(font.Letters().size()), r.letters) << r.name;
  }
}

TEST(Font, ReadsFNTBlocks) {
  Bytes file;
  // The letter count sits at byte 23, and the letters begin at byte 32, each as width, height and
  // 16-bit pixels.
  file.fill(23, 0).u16(2).fill(7, 0);
  file.u16(2).u16(1).u16(0x7C00).u16(0x0000);  // letter 0: 2 x 1
  file.u16(3).u16(2).fill(12, 0x11);           // letter 1: 3 x 2
  MemoryStream stream(file.data.data(), static_cast<uint32_t>(file.data.size()), 1);
  Font font(8, 12);
  ASSERT_TRUE(font.LoadFNTAt(stream, 16));
  EXPECT_FALSE(font.FixedWidth());
  // The widest and the tallest letter replace the 8 x 12 given to the constructor, and the font
  // turns proportional.
  EXPECT_EQ(font.LetterWidth(), 3);
  EXPECT_EQ(font.LetterHeight(), 2);
  ASSERT_NE(font.GetLetter(0), nullptr);
  EXPECT_EQ(font.GetLetter(0)->GetDepth(), 15u);
  EXPECT_EQ(font.GetLetter(0)->GetPixel(0, 0), 0x7C00u);
  EXPECT_EQ(font.GetLetter(0)->CompressList(), nullptr);
  EXPECT_FALSE(stream.IsOpen());
  // A count beyond the blocks ends the list where the data ends.
  Bytes cut;
  // Letter 0 is complete, but the next block claims 4000 x 4000 pixels and has none. It is dropped
  // and the load still succeeds.
  cut.fill(23, 0).u16(500).fill(7, 0).u16(1).u16(1).u16(0x1234).u16(4000).u16(4000);
  MemoryStream cutStream(cut.data.data(), static_cast<uint32_t>(cut.data.size()), 1);
  Font other(false);
  ASSERT_TRUE(other.LoadFNTAt(cutStream, 15));
  EXPECT_NE(other.GetLetter(0), nullptr);
  EXPECT_EQ(other.GetLetter(1), nullptr);
  MemoryStream closed;
  EXPECT_FALSE(other.LoadFNTAt(closed, 15));
}

TEST(Font, ConvertAndKeyEveryLetter) {
  Font font(false);
  font.SetLetter('a', Letter(2, 1, 15, 0x7FFF));
  font.SetLetter('b', Letter(1, 1, 15, 0));
  EXPECT_TRUE(font.Convert(16, nullptr));
  EXPECT_EQ(font.GetLetter('a')->GetPixel(0, 0), 0xFFFFu);
  // Set after the conversion, the key is mapped to 16 bits, so 0xFFFFFF becomes 0xFFFF. Even 'b',
  // which has no pixel of that colour, gets a run list.
  font.SetTransparentColor(0xFFFFFF);
  EXPECT_EQ(font.GetLetter('a')->GetTransparentColor(), 0xFFFFu);
  EXPECT_NE(font.GetLetter('a')->CompressList(), nullptr);
  EXPECT_NE(font.GetLetter('b')->CompressList(), nullptr);
}

}  // namespace

namespace {

TEST(FontFiles, SaveThenLoad) {
  Platform::Test::TempFolder folder;
  ASSERT_FALSE(folder.Host().empty());
  const std::string name = folder.Windows("letters.fnt");
  Font font(false);
  font.SetLetter('A', Letter(2, 3, 16, 0x1234));
  font.SetLetter(0xC4, Letter(1, 1, 16, 0x4321));
  ASSERT_TRUE(font.Save(name.c_str()));
  Font loaded(8, 12);
  ASSERT_TRUE(loaded.Load(name.c_str()));
  ASSERT_NE(loaded.GetLetter('A'), nullptr);
  EXPECT_EQ(loaded.GetLetter('A')->GetDepth(), 16u);
  EXPECT_EQ(loaded.GetLetter('A')->GetHeight(), 3u);
  EXPECT_EQ(loaded.GetLetter('A')->GetPixel(1, 2), 0x1234u);
  EXPECT_EQ(loaded.GetLetter(0xC4)->GetPixel(0, 0), 0x4321u);
  EXPECT_EQ(loaded.Letters().at('A').xOffset, 0);
  // The capture begins after the successful loads, so the lines found come from the two failures
  // below. A missing file and a wrong first byte are logged with different texts.
  RasterTest::LogLines log;
  EXPECT_FALSE(loaded.Load(folder.Windows("missing.fnt").c_str()));
  EXPECT_TRUE(log.Has("Font::Load File not found " + folder.Windows("missing.fnt")));
  ASSERT_TRUE(folder.WriteFile("bad.fnt", std::string("\x04", 1)));
  EXPECT_FALSE(loaded.Load(folder.Windows("bad.fnt").c_str()));
  EXPECT_TRUE(log.Has("Font::Load not a valid font " + folder.Windows("bad.fnt")));
}

TEST(FontFiles, FNTFileGetsKeyAndRunLists) {
  Platform::Test::TempFolder folder;
  // The lengths are given explicitly because a plain literal would end at its first zero byte.
  std::string bytes(23, '\0');
  bytes += std::string("\x01\x00", 2) + std::string(7, '\0');
  bytes += std::string("\x02\x00\x01\x00\x00\x7C\x00\x00", 8);  // 2 x 1: red, black
  ASSERT_TRUE(folder.WriteFile("f.fnt", bytes));
  Font font(8, 12);
  font.SetYOffset(5);
  ASSERT_TRUE(font.LoadFNT(folder.Windows("f.fnt").c_str(), 15, 0));
  EXPECT_EQ(font.YOffset(), 0);
  ASSERT_NE(font.GetLetter(0), nullptr);
  // Loading by file name builds run lists, unlike LoadFNTAt, which leaves them null, and it also
  // resets the vertical offset.
  EXPECT_NE(font.GetLetter(0)->CompressList(), nullptr);
  RasterTest::LogLines log;
  EXPECT_FALSE(font.LoadFNT(folder.Windows("none.fnt").c_str(), 15, 0));
  EXPECT_TRUE(log.Has("Font::LoadFNT File not found " + folder.Windows("none.fnt")));
}

}  // namespace
