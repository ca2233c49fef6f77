/*
 * Exercises the pixel container ImageData by building tiny images, writing raw bytes into them and
 * comparing what is read back or converted. CreateData gives an image pixels of its own, while
 * SetData describes a buffer that belongs to someone else. ConvertInto, ConvertSelfTo and
 * ConvertTo then turn such images into other formats and take the same kind of key and area
 * arguments. The expected values pin down rounding, bounds, ownership and what survives a failure.
 * Tests that call FailPixelAllocationAfter create an AllocationGuard first, because the switch is
 * not tied to one image.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Common/Grafik/Image.h"
#include "tests/grafik/PixelAllocationFaults.h"

using Vek::Graphic::AllocationGuard;
using Vek::Graphic::FailPixelAllocationAfter;
using Vek::Graphic::ImageData;

namespace {

// Switches the allocation failure off again whatever the test did.
TEST(ImageData, FormatTables) {
  // The object and the static function may disagree about depth: format 3 reports 15 bits after
  // SetData but occupies 16, so both numbers are kept in the table.
  struct Row {
    int format, bits, bitsOf, bytes, lineOf10;
  };
  const Row rows[] = {{1, 8, 8, 1, 10},   {2, 16, 16, 2, 20},  {3, 15, 16, 2, 20},  {4, 16, 16, 2, 20},
                      {5, 24, 24, 3, 30}, {6, 32, 32, 4, 40},  {7, 32, 32, 4, 40},  {8, 8, 8, 1, 10},
                      {9, 16, 16, 2, 20}, {10, 0, 0, 0, 0},    {11, 4, 4, 1, 5},    {12, 1, 1, 1, 2},
                      {13, 2, 2, 1, 3},   {14, 32, 32, 4, 40}, {15, 32, 32, 4, 40}, {16, 0, 0, 0, 0},
                      {-1, 0, 0, 0, 0}};
  for (const Row& r : rows) {
    ImageData d;
    // A pitch of 0 means tightly packed rows, so Pitch must equal LineSize. Line sizes round up to
    // whole bytes: ten pixels of 1 bit need 2 bytes, ten of 2 bits need 3.
    d.SetData(10, 1, 0, r.format, nullptr);
    EXPECT_EQ(d.BitsPerPixel(), r.bits) << r.format;
    EXPECT_EQ(ImageData::BitsPerPixelOf(r.format), r.bitsOf) << r.format;
    EXPECT_EQ(ImageData::BytesPerPixelOf(r.format), r.bytes) << r.format;
    EXPECT_EQ(d.LineSize(), r.lineOf10) << r.format;
    EXPECT_EQ(d.Pitch(), r.lineOf10) << r.format;
    EXPECT_EQ(ImageData::HasAlpha(r.format), r.format == 2 || r.format == 7 || r.format == 8 || r.format == 9);
  }
  // Depth 15 and depth 16 must lead to different formats although both take two bytes a pixel. A
  // depth without a format, such as 12, gives 0.
  const int depths[][2] = {{1, 12}, {2, 13}, {4, 11}, {8, 1}, {15, 3}, {16, 4}, {24, 5}, {32, 6}, {12, 0}, {0, 0}};
  for (const auto& d : depths) EXPECT_EQ(ImageData::FormatFromDepth(d[0]), d[1]);
}

TEST(ImageData, CreateDataSizesAndPalettes) {
  ImageData d;
  // Nine pixels of one bit are 9 bits, which need a second byte. The palette gets one entry for
  // each value a pixel can hold, here 2.
  ASSERT_TRUE(d.CreateData(9, 3, ImageData::P1));
  EXPECT_EQ(d.LineSize(), 2);
  EXPECT_EQ(d.Pitch(), 2);
  EXPECT_EQ(d.Palette().Entries(), 2);
  EXPECT_EQ(d.Palette(), Palette(2));
  // Five 4-bit pixels need 3 bytes, but the caller asks for 8 a row. DataSize counts the padding
  // (8 * 2 = 16), PackedSize leaves it out (3 * 2 = 6).
  ASSERT_TRUE(d.CreateData(5, 2, ImageData::P4, 8));
  EXPECT_EQ(d.Pitch(), 8);
  EXPECT_EQ(d.DataSize(), 16);
  EXPECT_EQ(d.PackedSize(), 6);
  EXPECT_EQ(d.Palette().Entries(), 16);
  ASSERT_TRUE(d.CreateData(2, 2, ImageData::P2));
  EXPECT_EQ(d.Palette().Entries(), 4);
  ASSERT_TRUE(d.CreateData(2, 2, ImageData::P8));
  EXPECT_EQ(d.Palette().Entries(), 256);
  ASSERT_TRUE(d.CreateData(4, 4, ImageData::R5G6B5));
  EXPECT_FALSE(d.HasPalette());
  for (int i = 0; i < d.DataSize(); ++i) EXPECT_EQ(d.Data()[i], 0);
}

TEST(ImageData, CreateDataRefusesAPitchBelowTheLineSize) {
  ImageData d;
  ASSERT_TRUE(d.CreateData(4, 2, ImageData::X8R8G8B8));
  uint8_t* before = d.Data();
  // A row needs 4 * 4 = 16 bytes, so 15 is refused. The check has to come before the old pixels
  // are released, since the image must keep its buffer and pitch.
  EXPECT_FALSE(d.CreateData(4, 2, ImageData::X8R8G8B8, 15));
  EXPECT_EQ(d.Data(), before);
  EXPECT_EQ(d.Pitch(), 16);
  EXPECT_FALSE(d.CreateData(-1, 2, ImageData::X8R8G8B8));
}

TEST(ImageData, FailedAllocationLeavesNoPixels) {
  AllocationGuard guard;
  ImageData d;
  ASSERT_TRUE(d.CreateData(4, 4, ImageData::R5G6B5));
  // With 0 the very next pixel allocation fails. The failure is used up by that one attempt, which
  // is why the last CreateData of this test succeeds without a reset.
  FailPixelAllocationAfter(0);
  EXPECT_FALSE(d.CreateData(8, 8, ImageData::R5G6B5));
  // Unlike a refused argument, a failed allocation costs the image its old pixels. Readers must
  // cope with the null buffer: pixel reads give 0 and conversion reports false.
  EXPECT_EQ(d.Data(), nullptr);
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  EXPECT_EQ(d.GetPixelRGB(0, 0), 0u);
  ImageData target;
  ASSERT_TRUE(target.CreateData(8, 8, ImageData::X1R5G5B5));
  EXPECT_FALSE(d.ConvertInto(&target, false, 0, 0, 0, 0, 0, 0));
  // The next allocation works again.
  EXPECT_TRUE(d.CreateData(8, 8, ImageData::R5G6B5));
}

TEST(ImageData, CopiesOwnTheirPixelsWithoutPadding) {
  ImageData source;
  // Three pixels in a pitch of 8 leave bytes 3 to 7 of each row as padding. A copy therefore
  // cannot be one block: pixel (2, 1) moves from byte 10 to byte 5, where the source has its 0xAA.
  ASSERT_TRUE(source.CreateData(3, 2, ImageData::P8, 8));
  source.Data()[0] = 7;
  source.Data()[8 + 2] = 9;
  source.Data()[5] = 0xAA;  // padding
  source.Palette().SetColor(7, 1, 2, 3);
  source.SetTransparentColor(7);
  source.SetTransparentValid(true);

  ImageData copy(source);
  EXPECT_NE(copy.Data(), source.Data());
  EXPECT_EQ(copy.Pitch(), 3);
  EXPECT_EQ(copy.GetPixel(0, 0), 7u);
  EXPECT_EQ(copy.GetPixel(2, 1), 9u);
  EXPECT_EQ(copy.Palette(), source.Palette());
  EXPECT_EQ(copy.TransparentColor(), 7u);
  EXPECT_TRUE(copy.TransparentValid());

  ImageData assigned;
  assigned = source;
  EXPECT_EQ(assigned.Pitch(), 3);
  EXPECT_EQ(assigned.GetPixel(2, 1), 9u);
  EXPECT_EQ(assigned.Palette().Red(7), 1);
  ImageData& same = assigned;
  // Self-assignment must keep the pixels. An assignment that released its own buffer before
  // reading the source would lose them here.
  assigned = same;
  EXPECT_EQ(assigned.GetPixel(2, 1), 9u);

  AllocationGuard guard;
  FailPixelAllocationAfter(0);
  // A constructor has no return value, so null Data is how a failed copy shows. The valid flag of
  // the key stays false although the source has it set.
  ImageData failed(source);
  EXPECT_EQ(failed.Data(), nullptr);
  EXPECT_FALSE(failed.TransparentValid());
}

TEST(ImageData, SetDataDescribesAForeignBuffer) {
  // Each row is 8 bytes, that is four 16-bit values of which two are pixels. Pixel (1, 1) is
  // therefore element 4 + 1.
  uint16_t pixels[2 * 4] = {};
  pixels[4 + 1] = 0x1234;
  {
    ImageData d;
    // The image owns pixels and a 256-entry palette before it is pointed at the array, so the
    // change from owned to foreign memory is covered as well.
    ASSERT_TRUE(d.CreateData(1, 1, ImageData::P8));
    d.SetData(2, 2, 8, ImageData::R5G6B5, pixels);
    EXPECT_EQ(d.LineSize(), 4);
    EXPECT_EQ(d.Pitch(), 8);
    EXPECT_EQ(d.GetPixel(1, 1), 0x1234u);
    EXPECT_EQ(d.Palette().Entries(), 256);  // left as it was
  }                                         // the destructor leaves the buffer alone
  EXPECT_EQ(pixels[5], 0x1234);
}

TEST(ImageData, AddressingOutsideFallsBackToTheFirstPixel) {
  ImageData d;
  ASSERT_TRUE(d.CreateData(10, 3, ImageData::P1));
  // Pixel 9 of a 1-bit row lies in byte 9 / 8 = 1, and row 2 starts at 2 * 2. The address names
  // the byte, not the bit within it.
  EXPECT_EQ(d.PixelAddress(9, 2), d.Data() + 2 * 2 + 1);
  EXPECT_EQ(d.PixelAddress(10, 0), d.Data());
  EXPECT_EQ(d.PixelAddress(0, -1), d.Data());
  EXPECT_EQ(d.RowAddress(3), d.Data());
  ASSERT_TRUE(d.CreateData(4, 2, ImageData::R8G8B8));
  d.Data()[0] = 0x11;
  d.Data()[1] = 0x22;
  d.Data()[2] = 0x33;
  EXPECT_EQ(d.GetPixel(0, 0), 0x332211u);
  // Column 4 is one past the end, and so is row 2 below. Both yield the first pixel rather than an
  // error, so callers cannot detect a bad coordinate from the value.
  EXPECT_EQ(d.GetPixel(4, 0), 0x332211u);
  EXPECT_EQ(d.GetPixel(0, 2), 0x332211u);
}

TEST(ImageData, PixelsAsColours) {
  struct Row {
    int format;
    uint32_t raw;
    uint32_t rgb;
  };
  // Narrow channels are widened to the full 0 to 255 range: 5-bit 1 becomes 8 and 31 becomes 255,
  // 6-bit 1 becomes 4, 4-bit 8 becomes 0x88. Formats without alpha report 0xFF on top, while a
  // clear alpha bit in A1R5G5B5 reports 0.
  const Row rows[] = {
      {ImageData::A1R5G5B5, 0x8421, 0xFF080808},     {ImageData::A1R5G5B5, 0x7FFF, 0x00FFFFFF},
      {ImageData::X1R5G5B5, 0x7FFF, 0xFFFFFFFF},     {ImageData::X1R5G5B5, 0x0421, 0xFF080808},
      {ImageData::R5G6B5, 0x07E0, 0xFF00FF00},       {ImageData::R5G6B5, 0x0020, 0xFF000400},
      {ImageData::R8G8B8, 0x123456, 0xFF123456},     {ImageData::X8R8G8B8, 0x00123456, 0xFF123456},
      {ImageData::A8R8G8B8, 0x40123456, 0x40123456}, {ImageData::A4R4G4B4, 0x8F1E, 0x88FF11EE},
  };
  for (const Row& r : rows) {
    ImageData d;
    ASSERT_TRUE(d.CreateData(1, 1, r.format));
    // Copies the low bytes of the value, two, three or four of them, which relies on a
    // little-endian machine.
    std::memcpy(d.Data(), &r.raw, static_cast<size_t>(d.BytesPerPixel()));
    EXPECT_EQ(d.GetPixel(0, 0), r.raw) << r.format;
    EXPECT_EQ(d.GetPixelRGB(0, 0), r.rgb) << r.format;
  }
  ImageData p8;
  ASSERT_TRUE(p8.CreateData(1, 1, ImageData::P8));
  p8.Data()[0] = 5;
  p8.Palette().SetColor(5, 0x10, 0x20, 0x30);
  EXPECT_EQ(p8.GetPixelRGB(0, 0), 0xFF102030u);
  ImageData p4;
  ASSERT_TRUE(p4.CreateData(2, 1, ImageData::P4));
  p4.Data()[0] = 0x12;
  EXPECT_EQ(p4.GetPixel(1, 0), 0u);  // not readable as a pixel value
  EXPECT_EQ(p4.GetPixelRGB(1, 0), 0u);
}

TEST(ImageData, ChannelRules) {
  // 5-5-5 green widened with rounding, 5-6-5 green narrowed by one bit.
  ImageData source;
  ASSERT_TRUE(source.CreateData(3, 1, ImageData::X1R5G5B5));
  // Rounded widening is (g * 63 + 15) / 31: 1 gives 2, 31 gives 63 and 16 gives 1023 / 31 = 33.
  // Plain doubling would give 62 and 32 for the last two.
  const uint16_t in[3] = {1 << 5, 31 << 5, 16 << 5};
  std::memcpy(source.Data(), in, sizeof in);
  ImageData target;
  ASSERT_TRUE(target.CreateData(3, 1, ImageData::R5G6B5));
  ASSERT_TRUE(source.ConvertInto(&target, false, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(target.GetPixel(0, 0) >> 5, 2u);
  EXPECT_EQ(target.GetPixel(1, 0) >> 5, 63u);
  EXPECT_EQ(target.GetPixel(2, 0) >> 5, 33u);

  ImageData back;
  ASSERT_TRUE(back.CreateData(1, 1, ImageData::X1R5G5B5));
  Vek::Graphic::Store16(target.Data(), 0x07E0);
  // The area must be given as 1 by 1, because zeros would select all three pixels and the target
  // holds one. Green 63 is halved to 31, which is 0x03E0.
  ASSERT_TRUE(target.ConvertInto(&back, false, 0, 0, 0, 1, 1, 0));
  EXPECT_EQ(back.GetPixel(0, 0), 0x03E0u);
}

TEST(ImageData, KeyWithATopByteMatchesOnlyPackedSources) {
  const unsigned key = 0xFF00FF00;
  ImageData x8;
  ASSERT_TRUE(x8.CreateData(1, 1, ImageData::X8R8G8B8));
  Vek::Graphic::Store32(x8.Data(), 0x0000FF00);
  ImageData a8;
  ASSERT_TRUE(a8.CreateData(1, 1, ImageData::A8R8G8B8));
  // The 32-bit pixel is compared with the whole key, so the 0xFF on top prevents a match. For the
  // 16-bit source below, the key is first reduced to 5-5-5, which drops the top byte and gives
  // 0x03E0.
  ASSERT_TRUE(x8.ConvertInto(&a8, true, key, 0, 0, 0, 0, 0));
  EXPECT_EQ(a8.GetPixel(0, 0), 0xFF00FF00u);  // no match: opaque

  ImageData rgb;
  ASSERT_TRUE(rgb.CreateData(1, 1, ImageData::X1R5G5B5));
  Vek::Graphic::Store16(rgb.Data(), 0x03E0);
  ASSERT_TRUE(rgb.ConvertInto(&a8, true, key, 0, 0, 0, 0, 0));
  EXPECT_EQ(a8.GetPixel(0, 0), 0x0000FF00u);  // matched: alpha 0
}

TEST(ImageData, P8KeyIndexIsTheFirstEntryOfTheKeyColour) {
  ImageData source;
  ASSERT_TRUE(source.CreateData(4, 1, ImageData::P8));
  source.Palette().SetColor(5, 0, 0xFF, 0);
  source.Palette().SetColor(9, 0, 0xFF, 0);
  const uint8_t indices[4] = {5, 9, 1, 5};
  std::memcpy(source.Data(), indices, 4);
  ImageData target;
  ASSERT_TRUE(target.CreateData(4, 1, ImageData::A8R8G8B8));
  // The key colour is looked up in the palette once and the pixels are then compared by index.
  // Entry 5 is found first, so pixels with index 9 stay opaque despite the equal colour.
  ASSERT_TRUE(source.ConvertInto(&target, true, 0x00FF00, 0, 0, 0, 0, 0));
  EXPECT_EQ(target.GetPixel(0, 0), 0x0000FF00u);
  EXPECT_EQ(target.GetPixel(1, 0), 0xFF00FF00u);  // same colour, other index
  EXPECT_EQ(target.GetPixel(2, 0), 0xFF000000u);
  EXPECT_EQ(target.GetPixel(3, 0), 0x0000FF00u);
  // A key that no entry holds matches nothing.
  ASSERT_TRUE(source.ConvertInto(&target, true, 0x123456, 0, 0, 0, 0, 0));
  EXPECT_EQ(target.GetPixel(0, 0), 0xFF00FF00u);
}

// A 4 by 3 X1R5G5B5 image whose pixel (x, y) is x + 10 * y.
ImageData Numbered() {
  ImageData d;
  // EXPECT is used because the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_TRUE(d.CreateData(4, 3, ImageData::X1R5G5B5));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) Vek::Graphic::Store16(d.PixelAddress(x, y), static_cast<uint32_t>(x + 10 * y));
  return d;
}

TEST(ImageData, ConvertIntoAnArea) {
  const ImageData source = Numbered();
  ImageData target;
  ASSERT_TRUE(target.CreateData(3, 3, ImageData::X1R5G5B5));
  // The area starts at (1, 1) and is 2 by 2, so it holds 11, 12, 21 and 22. It lands at the
  // target's origin, and the target's third column stays 0.
  ASSERT_TRUE(source.ConvertInto(&target, false, 0, 1, 1, 2, 2, 0));
  EXPECT_EQ(target.GetPixel(0, 0), 11u);
  EXPECT_EQ(target.GetPixel(1, 1), 22u);
  EXPECT_EQ(target.GetPixel(2, 0), 0u);
  ImageData converted;
  ASSERT_TRUE(converted.CreateData(2, 2, ImageData::A1R5G5B5));
  ASSERT_TRUE(source.ConvertInto(&converted, false, 0, 2, 1, 2, 2, 0));
  // Going from X1R5G5B5 to A1R5G5B5 sets bit 15, so the pixels become opaque. The area starts at
  // (2, 1), hence 12 and 23.
  EXPECT_EQ(converted.GetPixel(0, 0), 0x8000u | 12);
  EXPECT_EQ(converted.GetPixel(1, 1), 0x8000u | 23);
}

TEST(ImageData, IndexedSourcesReadFromTheTopLeftWhateverTheArea) {
  ImageData source;
  ASSERT_TRUE(source.CreateData(4, 2, ImageData::P4));
  source.Data()[0] = 0x12;  // row 0: 1 2 3 4
  source.Data()[1] = 0x34;
  source.Data()[2] = 0x56;  // row 1: 5 6 7 8
  source.Data()[3] = 0x78;
  ImageData target;
  ASSERT_TRUE(target.CreateData(2, 1, ImageData::P8));
  // The area at (2, 1) holds 7 and 8, yet the target receives 1 and 2: for this indexed source the
  // area decides the size, not the starting point.
  ASSERT_TRUE(source.ConvertInto(&target, false, 0, 2, 1, 2, 1, 0));
  EXPECT_EQ(target.GetPixel(0, 0), 1u);
  EXPECT_EQ(target.GetPixel(1, 0), 2u);
}

TEST(ImageData, ConvertIntoChecksTheAreaAndTheTarget) {
  const ImageData source = Numbered();
  ImageData target;
  ASSERT_TRUE(target.CreateData(4, 3, ImageData::R5G6B5));
  std::memset(target.Data(), 0xEE, static_cast<size_t>(target.DataSize()));
  struct Area {
    int x, y, w, h;
  };
  // Column 3 plus width 2 passes the width of 4, and row 2 plus height 2 passes the height of 3.
  // The last entry fails because zero sizes stand for the whole image, which no longer fits when
  // started at column 1.
  const Area outside[] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {3, 0, 2, 1}, {0, 2, 1, 2}, {0, 0, -1, 1}, {1, 0, 0, 0}};
  for (const Area& a : outside) EXPECT_FALSE(source.ConvertInto(&target, false, 0, a.x, a.y, a.w, a.h, 0));
  ImageData small;
  ASSERT_TRUE(small.CreateData(3, 3, ImageData::R5G6B5));
  EXPECT_FALSE(source.ConvertInto(&small, false, 0, 0, 0, 0, 0, 0));
  EXPECT_FALSE(source.ConvertInto(nullptr, false, 0, 0, 0, 0, 0, 0));
  // The 0xEE fill shows that a refused area writes nothing at all, not even the part that would
  // have fitted.
  for (int i = 0; i < target.DataSize(); ++i) ASSERT_EQ(target.Data()[i], 0xEE);
  // A larger target takes the area in its top-left corner.
  ImageData large;
  ASSERT_TRUE(large.CreateData(6, 5, ImageData::R5G6B5));
  EXPECT_TRUE(source.ConvertInto(&large, false, 0, 0, 0, 0, 0, 0));
}

TEST(ImageData, ConvertSelfTo) {
  ImageData d = Numbered();
  uint8_t* before = d.Data();
  EXPECT_TRUE(d.ConvertSelfTo(ImageData::X1R5G5B5, 0, true, 0, 0, 0, 0, 0, 0));  // nothing to do
  EXPECT_EQ(d.Data(), before);

  // Replaces the image's own buffer with the converted pixels. Four pixels of 4 bytes need 16, and
  // the requested pitch of 20 is kept as padding.
  ASSERT_TRUE(d.ConvertSelfTo(ImageData::X8R8G8B8, 20, false, 0x123, 0, 0, 0, 0, 0));
  EXPECT_EQ(d.ImageFormat(), ImageData::X8R8G8B8);
  EXPECT_EQ(d.Width(), 4);
  EXPECT_EQ(d.Height(), 3);
  EXPECT_EQ(d.Pitch(), 20);
  EXPECT_EQ(d.LineSize(), 16);
  EXPECT_EQ(d.TransparentColor(), 0x123u);  // the key, also without useKey
  EXPECT_EQ(d.GetPixel(3, 2), Vek::Graphic::Expand555(23));

  // A8R8G8B8 to itself with the key clears the alpha of keyed pixels.
  ImageData argb;
  ASSERT_TRUE(argb.CreateData(2, 1, ImageData::A8R8G8B8));
  Vek::Graphic::Store32(argb.Data(), 0xFF112233);
  Vek::Graphic::Store32(argb.Data() + 4, 0xFF445566);
  // Equal formats are not enough to skip the work when a key can change alpha. The pixel's own top
  // byte is left out of the comparison, so 0xFF445566 matches the key 0x445566.
  ASSERT_TRUE(argb.ConvertSelfTo(ImageData::A8R8G8B8, 0, true, 0x445566, 0, 0, 0, 0, 0));
  EXPECT_EQ(argb.GetPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(argb.GetPixel(1, 0), 0x00445566u);
}

TEST(ImageData, ConvertSelfToTakesTheP8PaletteOfTheNewPixels) {
  ImageData d;
  ASSERT_TRUE(d.CreateData(2, 1, ImageData::P4));
  d.Palette().SetColor(1, 9, 9, 9);
  d.Data()[0] = 0x10;
  // The index is carried over unchanged, from the high half of the byte 0x10. The colour set for
  // entry 1 is not carried over: the image ends with a fresh 256-entry palette.
  ASSERT_TRUE(d.ConvertSelfTo(ImageData::P8, 0, false, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(d.GetPixel(0, 0), 1u);
  EXPECT_EQ(d.Palette(), Palette(256));
}

TEST(ImageData, FailedConvertSelfToLeavesTheImage) {
  AllocationGuard guard;
  ImageData d = Numbered();
  uint8_t* before = d.Data();
  FailPixelAllocationAfter(0);
  // The new pixels have to exist before the old ones are given up. Otherwise this failure would
  // leave the image empty, as it does in CreateData.
  EXPECT_FALSE(d.ConvertSelfTo(ImageData::R5G6B5, 0, false, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(d.Data(), before);
  EXPECT_EQ(d.ImageFormat(), ImageData::X1R5G5B5);
  EXPECT_EQ(d.GetPixel(3, 2), 23u);

  EXPECT_FALSE(d.ConvertSelfTo(ImageData::P2, 0, false, 0, 0, 0, 0, 0, 0));  // no rule
  EXPECT_EQ(d.Data(), before);
  EXPECT_EQ(d.ImageFormat(), ImageData::X1R5G5B5);
  EXPECT_EQ(d.TransparentColor(), 0u);
}

TEST(ImageData, ConvertTo) {
  const ImageData source = Numbered();
  // The caller owns the returned image, hence the unique_ptr. Its size is that of the area, 3 by
  // 2, and its last pixel is source pixel (3, 2).
  std::unique_ptr<ImageData> copy(source.ConvertTo(ImageData::X1R5G5B5, 0, false, 0, 1, 1, 3, 2, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width(), 3);
  EXPECT_EQ(copy->Height(), 2);
  EXPECT_EQ(copy->GetPixel(0, 0), 11u);
  EXPECT_EQ(copy->GetPixel(2, 1), 23u);

  std::unique_ptr<ImageData> wide(source.ConvertTo(ImageData::R8G8B8, 16, false, 0, 0, 0, 0, 0, 0));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Pitch(), 16);
  EXPECT_EQ(wide->GetPixel(1, 0), Vek::Graphic::Expand555(1));

  EXPECT_EQ(source.ConvertTo(ImageData::A4R4G4B4 + 1, 0, false, 0, 0, 0, 0, 0, 0), nullptr);
  // Failure is reported as a null pointer, not as an empty image: starting at column 2, a width of
  // 3 passes the source width of 4.
  EXPECT_EQ(source.ConvertTo(ImageData::X1R5G5B5, 0, false, 0, 2, 2, 3, 3, 0), nullptr);  // outside
}

}  // namespace
