/*
 * Runs the area copies of a context on tiny images and compares the target pixel by pixel. Sources
 * are either numbered, so that a value found in the target tells which source pixel it came from,
 * or flat colours, so that blend results can be computed by hand. Targets start at zero, which
 * therefore means "not written" in the numbered cases. A copy between unlike formats changes its
 * source, and several tests draw twice into one target, so the order of calls inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Common/Grafik/Image.h"
#include "tests/grafik/PixelAllocationFaults.h"
#include "tests/grafik/RasterTestSupport.h"

using RasterTest::LogLines;
using Vek::Graphic::ContextDescriptor;
using Vek::Graphic::ImageData;

namespace {

// A context whose pixel (x, y) holds the raw value 1 + x + 16 * y.
ContextDescriptor Numbered(int width, int height, int format = ImageData::R5G6B5) {
  // The 1 in the formula keeps pixel (0, 0) apart from an untouched pixel, and the factor 16 keeps
  // values unique up to a width of 16.
  ContextDescriptor c;
  // EXPECT is used because the ASSERT macros return without a value, which a function returning a
  // context can't do.
  EXPECT_TRUE(c.CreateData(width, height, format));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) c.PutDirectPixel(x, y, static_cast<unsigned>(1 + x + 16 * y));
  return c;
}

// The tests rely on new pixels being zero, both as background and as a black that colour keys
// match.
ContextDescriptor Blank(int width, int height, int format = ImageData::R5G6B5) {
  ContextDescriptor c;
  EXPECT_TRUE(c.CreateData(width, height, format));
  return c;
}

// Must stay the same formula as in Numbered, since the tests use it to predict which source pixel
// a target pixel holds.
unsigned Number(int x, int y) { return static_cast<unsigned>(1 + x + 16 * y); }

TEST(ContextAreaCopy, ClipsBothSides) {
  // The first line holds the arguments of CopyArea, the second the rectangle that should survive
  // clipping, as source origin, target origin and size.
  struct Row {
    int x, y, width, height, dx, dy;
    int fromX, fromY, toX, toY, copiedWidth, copiedHeight;
  };
  // Cutting one side must shift the other by the same amount. With the source at -5 and 10 wide, 5
  // columns fall away, so source column 0 lands on target column 5. With the target at -3, source
  // column 3 lands on target column 0 and 7 columns remain.
  const Row rows[] = {
      {-5, -5, 10, 10, 0, 0, 0, 0, 5, 5, 5, 5},  // source cut on the left and top moves the target
      {0, 0, 10, 10, -3, 0, 3, 0, 0, 0, 7, 10},  // target cut on the left moves the source
      {0, 0, 10, 10, 8, 9, 0, 0, 8, 9, 4, 3},    // target cut on the right and bottom
      {2, 1, 3, 2, 4, 4, 2, 1, 4, 4, 3, 2},     {12, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0},  // beyond the source
      {0, 0, 5, 5, 12, 0, 0, 0, 0, 0, 0, 0},                                            // beyond the target
      {0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0},                                             // nothing to copy
  };
  for (const Row& r : rows) {
    // Fresh contexts for each row keep pixels of an earlier case from passing for a result of this
    // one.
    ContextDescriptor s = Numbered(12, 12), d = Blank(12, 12);
    s.CopyArea(r.x, r.y, r.width, r.height, r.dx, r.dy, &d);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= r.toX && x < r.toX + r.copiedWidth && y >= r.toY && y < r.toY + r.copiedHeight;
        // Pixels outside the surviving rectangle must still be 0, so a copy that writes too much
        // fails as well as one that writes too little.
        const unsigned expected = inside ? Number(r.fromX + x - r.toX, r.fromY + y - r.toY) : 0;
        ASSERT_EQ(d.GetDirectPixel(x, y), expected)
            << r.x << "," << r.y << " -> " << r.dx << "," << r.dy << " at " << x << "," << y;
      }
  }
}

// When the formats differ, the source context itself is converted to the target's format before
// the copy, and it stays converted afterwards. Callers that reuse a source must expect its format
// and raw pixel values to have changed.
TEST(ContextAreaCopy, ConvertsTheSourceForGood) {
  ContextDescriptor s = Blank(2, 2, ImageData::X1R5G5B5), d = Blank(2, 2, ImageData::R5G6B5);
  // White is 0x7FFF with five bits for each channel and 0xFFFF once green has six, so the raw
  // value shows whether a conversion took place.
  s.PutDirectPixel(1, 1, 0x7FFF);
  s.CopyArea(0, 0, 2, 2, 0, 0, &d);
  EXPECT_EQ(d.GetDirectPixel(1, 1), 0xFFFFu);
  EXPECT_EQ(s.ImageFormat(), ImageData::R5G6B5);
  EXPECT_EQ(s.Depth(), 16);
  EXPECT_EQ(s.GetDirectPixel(1, 1), 0xFFFFu);
}

TEST(ContextAreaCopy, FailedConversionLogsAndCopiesNothing) {
  LogLines log;
  ContextDescriptor s = Blank(2, 2, ImageData::X1R5G5B5), d = Blank(2, 2, ImageData::R5G6B5);
  s.PutDirectPixel(0, 0, 0x7FFF);
  // Armed after both contexts exist, so that the allocation that fails is the one the conversion
  // makes. The -1 below switches the fault off again before other code allocates.
  Vek::Graphic::FailPixelAllocationAfter(0);
  s.CopyArea(0, 0, 2, 2, 0, 0, &d);
  Vek::Graphic::FailPixelAllocationAfter(-1);
  EXPECT_EQ(d.GetDirectPixel(0, 0), 0u);
  // A failed conversion must leave the source as it was, still readable in its old format.
  EXPECT_EQ(s.ImageFormat(), ImageData::X1R5G5B5);
  EXPECT_TRUE(log.Has("CopyArea: ConvertSelfTo failed"));
  EXPECT_TRUE(log.Has("Format not matching  (3 != 4)"));
}

TEST(ContextAreaCopy, OverlappingCopiesInOneContext) {
  // Up and left: a plain move.
  ContextDescriptor c = Numbered(8, 8, ImageData::P8);
  // A null target means the context copies onto itself. Here each pixel is read before the move
  // reaches it, so the result equals that of a copy between two contexts.
  c.CopyArea(2, 2, 6, 6, 0, 0, nullptr);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(c.GetDirectPixel(x, y), Number(x + 2, y + 2) & 0xFF);
  // Right within the rows: each row moved as a block.
  c = Numbered(8, 1, ImageData::P8);
  // Copying pixel by pixel from the left would read column 2 after it was overwritten and put 1
  // into column 4. Moving the row as a block puts the original 3 there.
  c.CopyArea(0, 0, 6, 1, 2, 0, nullptr);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(c.GetDirectPixel(x, 0), Number(x - 2, 0));
  // Down: rows go top to bottom and later rows read what earlier ones wrote.
  c = Numbered(2, 6, ImageData::P8);
  // Rows 2 and 3 receive rows 0 and 1, then rows 4 and 5 read rows 2 and 3, which already hold
  // those copies. The first two rows therefore repeat, hence y % 2 below.
  c.CopyArea(0, 0, 2, 4, 0, 2, nullptr);
  for (int y = 2; y < 6; ++y) EXPECT_EQ(c.GetDirectPixel(0, y), Number(0, y % 2));
}

TEST(ContextAreaCopy, SaturatingAdd) {
  struct Row {
    uint32_t source, target, expected;
  };
  // The first row overflows in each channel, 0x80 + 0x90 = 0x110, and must stop at 0xFF without
  // carrying into the next channel. The last shows that adding black changes nothing.
  const Row rows[] = {{0x808080, 0x909090, 0xFFFFFF}, {0x808080, 0x101010, 0x909090}, {0x000000, 0x123456, 0x123456}};
  for (const Row& r : rows) {
    ContextDescriptor s = Blank(2, 1, ImageData::X8R8G8B8), d = Blank(2, 1, ImageData::X8R8G8B8);
    s.PutPixel(0, 0, r.source);
    d.PutPixel(0, 0, r.target);
    s.CopyAreaAdd(0, 0, 2, 1, 0, 0, &d);
    EXPECT_EQ(d.GetPixel(0, 0), r.expected);
  }
  // A keyed add leaves the key out; a modulated add tints the source first.
  ContextDescriptor s = Blank(2, 1, ImageData::X8R8G8B8), d = Blank(2, 1, ImageData::X8R8G8B8);
  s.PutPixel(0, 0, 0x202020);
  s.PutPixel(1, 0, 0x404040);
  d.PutPixel(0, 0, 0x010101);
  d.PutPixel(1, 0, 0x010101);
  // Pixel 0 equals the key and keeps 0x010101; pixel 1 gets 0x40 + 0x01 = 0x41 in each channel.
  s.CopyAreaAddKeyed(0, 0, 2, 1, 0, 0, 0x202020, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0x010101u);
  EXPECT_EQ(d.GetPixel(1, 0), 0x414141u);
  // Builds on the result of the call above: the tint turns 0x404040 into 0x400000, and adding that
  // to 0x414141 gives 0x814141.
  s.CopyAreaAddKeyedModulated(0, 0, 2, 1, 0, 0, 0x202020, 0x00FF0000, &d);
  EXPECT_EQ(d.GetPixel(1, 0), 0x814141u);
}

TEST(ContextAreaCopy, AddConversionIsLogged) {
  LogLines log;
  ContextDescriptor s = Blank(2, 1, ImageData::X1R5G5B5), d = Blank(2, 1, ImageData::R5G6B5);
  s.CopyAreaAdd(0, 0, 2, 1, 0, 0, &d);
  // The message names CopyArea although CopyAreaAdd was called, so a search of the log for the
  // adding variant would miss it.
  EXPECT_TRUE(log.Has("ContextDescriptor::CopyArea  Format not matching  (3 != 4)"));
  // ASSERT stops the test here if a line is missing, which protects the index into Lines() below.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_NE(log.Lines()[1].find("(2,1) Converted To 16!"), std::string::npos);
}

TEST(ContextAreaCopy, KeyedCopyLeavesTheKeyOut) {
  ContextDescriptor s = Blank(3, 1), d = Blank(3, 1);
  // Pixels 0 and 2 stay black and so match the key, leaving the green background visible on both
  // sides of the white one.
  s.PutPixel(1, 0, 0xFFFFFF);
  d.Box(0, 0, 3, 1, 0x00FF00);
  s.CopyAreaKeyed(0, 0, 3, 1, 0, 0, 0x000000, &d);
  EXPECT_EQ(d.GetDirectPixel(0, 0), 0x07E0u);
  EXPECT_EQ(d.GetDirectPixel(1, 0), 0xFFFFu);
  EXPECT_EQ(d.GetDirectPixel(2, 0), 0x07E0u);
}

TEST(ContextAreaCopy, BlendsStayInRange) {
  ContextDescriptor s = Blank(2, 1, ImageData::X8R8G8B8), d = Blank(2, 1, ImageData::X8R8G8B8);
  s.Box(0, 0, 2, 1, 0xFFFFFF);
  // The weights are tried in this order on one target: 0 must leave it black, and 1000 must act
  // like 255 instead of overflowing a channel.
  s.CopyAreaBlend(0, 0, 2, 1, 0, 0, 0, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  s.CopyAreaBlend(0, 0, 2, 1, 0, 0, 1000, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0xFFFFFFu);
  // Back to black, so that the result is the source share alone: 255 * 51 / 255 = 0x33.
  d.Box(0, 0, 2, 1, 0);
  s.CopyAreaBlend(0, 0, 2, 1, 0, 0, 51, &d);
  EXPECT_EQ(d.GetPixel(1, 0), 0x333333u);
  // Indexed contexts blend through the generic member.
  ContextDescriptor s8 = Blank(2, 1, ImageData::P8), d8 = Blank(2, 1, ImageData::P8);
  // Both tables get white at index 1, since indexed pixels are blended as colours and the result
  // has to be found again in the target's table.
  s8.Palette().SetColor(1, 255, 255, 255);
  d8.Palette().SetColor(1, 255, 255, 255);
  s8.PutDirectPixel(0, 0, 1);
  s8.CopyAreaBlend(0, 0, 2, 1, 0, 0, 255, &d8);
  EXPECT_EQ(d8.GetDirectPixel(0, 0), 1u);
}

TEST(ContextAreaCopy, MasksMustFitTheSource) {
  ContextDescriptor s = Blank(4, 1, ImageData::X8R8G8B8), d = Blank(4, 1, ImageData::X8R8G8B8);
  s.Box(0, 0, 4, 1, 0xFFFFFF);
  ContextDescriptor small = Blank(2, 1, ImageData::P8), mask = Blank(4, 1, ImageData::P8);
  // The mask is 2 wide and the source 4, so the call must draw nothing at all, not even the two
  // columns that the mask covers.
  s.CopyAreaMasked(0, 0, 4, 1, 0, 0, 255, &small, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  // Mask bytes act as weights from 0 to 255. Together with the overall weight of 255, pixel 0 is
  // copied whole, pixel 1 gives 0x33 and pixel 2 stays black.
  mask.PutDirectPixel(0, 0, 255);
  mask.PutDirectPixel(1, 0, 51);
  s.CopyAreaMasked(0, 0, 4, 1, 0, 0, 255, &mask, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(d.GetPixel(1, 0), 0x333333u);
  EXPECT_EQ(d.GetPixel(2, 0), 0u);
  ContextDescriptor d2 = Blank(4, 1, ImageData::X8R8G8B8);
  s.CopyAreaMaskedModulated(0, 0, 4, 1, 0, 0, 255, 0x00FF0000, &mask, &d2);
  EXPECT_EQ(d2.GetPixel(0, 0), 0xFFFFFFu);  // the modulation is not applied
}

TEST(ContextAreaCopy, RunListKinds) {
  // Row 0: one opaque run of the whole width; row 1: 5 transparent
  // (0x85), 2 opaque, 1 alpha; row 2: beyond a truncated list.
  const uint8_t runs[] = {1, 0, 0x00, 3, 0, 0x85, 0x02, 0x41, 9, 0};
  // Each row of the list starts with its length in two bytes, low byte first, followed by that
  // many run bytes. The low bits of a run byte hold the count, with 0 standing for the whole
  // width. Row 2 claims 9 bytes where none follow, so it must be skipped without reading past the
  // array.
  ContextDescriptor s = Blank(8, 3, ImageData::X8R8G8B8), d = Blank(8, 3, ImageData::X8R8G8B8);
  s.Box(0, 0, 8, 3, 0xFFFFFF);
  d.Box(0, 0, 8, 3, 0x000010);
  ContextDescriptor alpha = Blank(8, 3, ImageData::P8);
  // Gives the single alpha pixel of row 1 a weight of 51. Over the 0x10 of the target, blue
  // becomes (255 * 51 + 16 * 204) / 255 = 63, or 0x3F, while red and green become 0x33.
  alpha.PutDirectPixel(7, 1, 51);
  s.CopyAreaCompressed(0, 0, 8, 3, 0, 0, runs, sizeof runs, &alpha, &d);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(d.GetPixel(x, 0), 0xFFFFFFu) << x;
  for (int x = 0; x < 5; ++x) EXPECT_EQ(d.GetPixel(x, 1), 0x000010u) << x;
  EXPECT_EQ(d.GetPixel(5, 1), 0xFFFFFFu);
  EXPECT_EQ(d.GetPixel(6, 1), 0xFFFFFFu);
  EXPECT_EQ(d.GetPixel(7, 1), 0x33333Fu);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(d.GetPixel(x, 2), 0x000010u) << x;
  // Clipped on the left, the walk still finds the runs.
  ContextDescriptor d2 = Blank(8, 3, ImageData::X8R8G8B8);
  // Starts at column 6, in the middle of the opaque run over columns 5 and 6, so the walk has to
  // pass the transparent run and half of this one first. Without an alpha context, the alpha pixel
  // in column 7 is drawn in full.
  s.CopyAreaCompressed(6, 1, 2, 1, 0, 0, runs, sizeof runs, nullptr, &d2);
  EXPECT_EQ(d2.GetPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(d2.GetPixel(1, 0), 0xFFFFFFu);
  // Nothing is compared after this call; it has to return without touching the null run list.
  s.CopyAreaCompressed(0, 0, 8, 3, 0, 0, nullptr, 0, nullptr, &d2);
}

TEST(ContextAreaCopy, RunListWithModulation) {
  // The three run bytes each cover two pixels: 0x82 is transparent and leaves columns 0 and 1
  // black, while 0x42 and 0xC2 both draw. With no alpha context they draw the tinted source at
  // full strength.
  const uint8_t runs[] = {3, 0, 0x82, 0x42, 0xC2};
  ContextDescriptor s = Blank(6, 1, ImageData::X8R8G8B8), d = Blank(6, 1, ImageData::X8R8G8B8);
  s.Box(0, 0, 6, 1, 0xFFFFFF);
  s.CopyAreaCompressedModulated(0, 0, 6, 1, 0, 0, 0x00FF0000, runs, sizeof runs, nullptr, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  EXPECT_EQ(d.GetPixel(2, 0), 0xFF0000u);
  EXPECT_EQ(d.GetPixel(5, 0), 0xFF0000u);
}

TEST(ContextAreaCopy, ColorMaskCoverage) {
  // Here the source pixels aren't colours: each byte says how strongly the colour passed to the
  // call covers the target.
  ContextDescriptor coverage = Blank(3, 1, ImageData::P8);
  coverage.PutDirectPixel(0, 0, 255);
  coverage.PutDirectPixel(1, 0, 51);
  for (int format : {ImageData::X1R5G5B5, ImageData::R5G6B5, ImageData::R8G8B8, ImageData::X8R8G8B8}) {
    ContextDescriptor d = Blank(3, 1, format);
    coverage.CopyAreaColorMask(0, 0, 3, 1, 0, 0, 0xFFFFFF, &d);
    // Full coverage must equal the mapped colour in every listed format. Partial coverage is
    // compared with 0 alone, because its rounded value depends on the channel widths.
    EXPECT_EQ(d.GetDirectPixel(0, 0), d.MapColor(0xFFFFFF)) << format;
    EXPECT_NE(d.GetDirectPixel(1, 0), 0u) << format;
    EXPECT_EQ(d.GetDirectPixel(2, 0), 0u) << format;
  }
  ContextDescriptor d = Blank(3, 1, ImageData::X8R8G8B8);
  // The unused top byte of a 32-bit target must survive partial coverage, while the colour
  // channels become 0x33.
  d.PutDirectPixel(1, 0, 0xAA000000);
  coverage.CopyAreaColorMask(0, 0, 3, 1, 0, 0, 0xFFFFFF, &d);
  EXPECT_EQ(d.GetDirectPixel(1, 0), 0xAA333333u);
}

TEST(ContextAreaCopy, ScaledCopies) {
  ContextDescriptor s = Numbered(10, 10), d = Blank(20, 20);
  // Doubling makes each source pixel cover a 2 by 2 block, so target (5, 3) shows source (2, 1).
  s.CopyAreaScaled(0, 0, 10, 10, 0, 0, 20, 20, &d);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(d.GetDirectPixel(x, y), Number(x / 2, y / 2)) << x << "," << y;
  // A target clipped above and left starts its source further in.
  ContextDescriptor d2 = Blank(20, 20);
  // Target pixel (0, 0) lies 4 columns and 6 rows inside the scaled image. At two target pixels
  // for each source pixel, that is source (2, 3).
  s.CopyAreaScaled(0, 0, 10, 10, -4, -6, 20, 20, &d2);
  EXPECT_EQ(d2.GetDirectPixel(0, 0), Number(2, 3));
  // Sizes of 0 do nothing.
  ContextDescriptor d3 = Blank(4, 4);
  // The three calls set the source width, the target width and the source height to 0 in turn.
  // Each must return before a scale step is derived from such a size.
  s.CopyAreaScaled(0, 0, 0, 10, 0, 0, 4, 4, &d3);
  s.CopyAreaScaled(0, 0, 10, 10, 0, 0, 0, 4, &d3);
  s.CopyAreaScaledKeyed(0, 0, 10, 0, 0, 0, 4, 4, 0, &d3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(d3.GetDirectPixel(x, y), 0u);
  // Keyed: pixels equal to the key stay out.
  ContextDescriptor k = Blank(2, 1), dk = Blank(4, 1);
  k.PutPixel(1, 0, 0xFFFFFF);
  dk.Box(0, 0, 4, 1, 0x0000FF);
  // Each source pixel covers two columns: the black one matches the key and leaves blue in columns
  // 0 and 1, the white one fills 2 and 3.
  k.CopyAreaScaledKeyed(0, 0, 2, 1, 0, 0, 4, 1, 0x000000, &dk);
  EXPECT_EQ(dk.GetDirectPixel(0, 0), 0x1Fu);
  EXPECT_EQ(dk.GetDirectPixel(3, 0), 0xFFFFu);
}

TEST(ContextAreaCopy, ScaledMaskedHasNoSixteenBitMember) {
  ContextDescriptor s = Blank(2, 2), d = Blank(4, 4), mask = Blank(2, 2, ImageData::P8);
  s.Box(0, 0, 2, 2, 0xFFFFFF);
  mask.Box(0, 0, 2, 2, 0);
  // Raw writes set the mask to 255, because Box and PutPixel would look a colour up in the table
  // instead.
  for (int i = 0; i < 4; ++i) mask.PutDirectPixel(i % 2, i / 2, 255);
  // Same sizes and mask as the 24-bit call below, so the only difference is the depth: at 16 bits
  // the target stays black.
  s.CopyAreaScaledMasked(0, 0, 2, 2, 0, 0, 4, 4, 255, &mask, &d);
  EXPECT_EQ(d.GetDirectPixel(0, 0), 0u);
  ContextDescriptor s24 = Blank(2, 2, ImageData::R8G8B8), d24 = Blank(4, 4, ImageData::R8G8B8);
  s24.Box(0, 0, 2, 2, 0xFFFFFF);
  s24.CopyAreaScaledMasked(0, 0, 2, 2, 0, 0, 4, 4, 255, &mask, &d24);
  EXPECT_EQ(d24.GetPixel(3, 3), 0xFFFFFFu);
  // A source width of 0 must return quietly; nothing is compared afterwards.
  s24.CopyAreaScaledMasked(0, 0, 0, 2, 0, 0, 4, 4, 255, &mask, &d24);
}

TEST(ContextAreaCopy, RotatedCopies) {
  ContextDescriptor s = Numbered(4, 4), d = Blank(20, 20);
  // The position names the centre of the result, not its corner: a 4 by 4 source at (10, 10)
  // covers 8 to 11 in both directions.
  s.CopyAreaRotated(10, 10, 0.0f, 1.0f, 1.0f, &d);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 8 && x < 12 && y >= 8 && y < 12;
      ASSERT_EQ(d.GetDirectPixel(x, y), inside ? Number(x - 8, y - 8) : 0u) << x << "," << y;
    }
  // A quarter turn keeps the centre; scales of 0 or non-finite values do nothing.
  ContextDescriptor d2 = Blank(20, 20);
  s.CopyAreaRotated(10, 10, 90.0f, 1.0f, 1.0f, &d2);
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) drawn += d2.GetDirectPixel(x, y) != 0;
  // No source pixel is 0, so the nonzero target pixels count what was drawn. A quarter turn at
  // scale 1 must give 4 * 4 of them, without holes along the edges.
  EXPECT_EQ(drawn, 16);
  ContextDescriptor d3 = Blank(20, 20);
  s.CopyAreaRotated(10, 10, 30.0f, 0.0f, 1.0f, &d3);
  // The division yields infinity for the angle, which would spoil the sine and cosine if it were
  // used.
  s.CopyAreaRotatedBlend(10, 10, 1.0f / 0.0f, 1.0f, 1.0f, 128, &d3);
  s.CopyAreaRotatedKeyed(10, 10, 0.0f, 1.0f, 0.0f, 0, &d3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(d3.GetDirectPixel(x, y), 0u);
}

TEST(ContextAreaCopy, RotatedVariants) {
  // Pixels (1, 0) and (0, 1) stay black. That tells the keyed variants, which skip them, from the
  // plain blend, which darkens the target there.
  ContextDescriptor s = Blank(2, 2, ImageData::X8R8G8B8);
  s.PutPixel(0, 0, 0x404040);
  s.PutPixel(1, 1, 0x808080);
  ContextDescriptor mask = Blank(2, 2, ImageData::P8);
  mask.PutDirectPixel(0, 0, 255);
  mask.PutDirectPixel(1, 1, 51);
  struct Row {
    int kind;
    uint32_t at00, at11, at10;
  };
  // Blending by 128 over 0x10 gives (64 * 128 + 16 * 127) / 255 = 40, or 0x28. The masked pixel
  // (1, 1) has weight 51 and gives (128 * 51 + 16 * 204) / 255 = 38, or 0x26.
  const Row rows[] = {
      {0, 0x404040, 0x808080, 0x101010},  // keyed: black stays out
      {1, 0x282828, 0x484848, 0x070707},  // blend by 128
      {2, 0x505050, 0x909090, 0x101010},  // saturating add, black keyed
      {3, 0x404040, 0x262626, 0x101010},  // masked
  };
  for (const Row& r : rows) {
    // With the centre at (1, 1), no turn and scale 1, the source covers this target exactly, so
    // coordinates agree in both.
    ContextDescriptor d = Blank(2, 2, ImageData::X8R8G8B8);
    d.Box(0, 0, 2, 2, 0x101010);
    switch (r.kind) {
      case 0: s.CopyAreaRotatedKeyed(1, 1, 0.0f, 1.0f, 1.0f, 0, &d); break;
      case 1: s.CopyAreaRotatedBlend(1, 1, 0.0f, 1.0f, 1.0f, 128, &d); break;
      case 2: s.CopyAreaRotatedAddKeyed(1, 1, 0.0f, 1.0f, 1.0f, 0, &d); break;
      case 3: s.CopyAreaRotatedMasked(1, 1, 0.0f, 1.0f, 1.0f, 255, &mask, &d); break;
    }
    EXPECT_EQ(d.GetPixel(0, 0), r.at00) << r.kind;
    EXPECT_EQ(d.GetPixel(1, 1), r.at11) << r.kind;
    EXPECT_EQ(d.GetPixel(1, 0), r.at10) << r.kind;
  }
}

TEST(ContextAreaCopy, MirrorsReadInsideTheArea) {
  ContextDescriptor s = Numbered(8, 4);
  struct Row {
    bool x;
    int ax, ay, width, height, dx, dy;
  };
  // Partial areas reveal a mirror taken around the whole image instead of the area, and negative
  // targets one taken after clipping.
  const Row rows[] = {{true, 0, 0, 8, 4, 0, 0},  {true, 3, 1, 4, 2, 0, 0},  {true, 3, 1, 4, 2, -2, 0},
                      {false, 0, 0, 8, 4, 0, 0}, {false, 2, 1, 3, 3, 1, 0}, {false, 2, 1, 3, 3, 0, -1}};
  for (const Row& r : rows) {
    ContextDescriptor d = Blank(8, 4);
    if (r.x)
      s.CopyAreaMirrorX(r.ax, r.ay, r.width, r.height, r.dx, r.dy, &d);
    else
      s.CopyAreaMirrorY(r.ax, r.ay, r.width, r.height, r.dx, r.dy, &d);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        // Position inside the area before it is mirrored. In the third row, target column 0 has j
        // = 2 and so reads source column 3 + 4 - 1 - 2 = 4.
        const int j = x - r.dx, i = y - r.dy;
        const bool inside = j >= 0 && j < r.width && i >= 0 && i < r.height;
        const unsigned expected = !inside ? 0
                                  : r.x   ? Number(r.ax + r.width - 1 - j, r.ay + i)
                                          : Number(r.ax + j, r.ay + r.height - 1 - i);
        ASSERT_EQ(d.GetDirectPixel(x, y), expected) << r.x << " " << r.ax << " at " << x << "," << y;
      }
  }
  // In place: the area turns around without reading its own writes.
  ContextDescriptor c = Numbered(4, 1);
  // The row 1, 2, 3, 4 must become 4, 3, 2, 1. Reading back its own writes would give 4, 3, 3, 4.
  c.CopyAreaMirrorX(0, 0, 4, 1, 0, 0, nullptr);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(c.GetDirectPixel(x, 0), Number(3 - x, 0));
}

TEST(ContextAreaCopy, AlphaChannelSource) {
  ContextDescriptor s = Blank(2, 1, ImageData::A8R8G8B8), d = Blank(2, 1, ImageData::X8R8G8B8);
  s.PutDirectPixel(0, 0, 0xFFFFFFFF);
  s.PutDirectPixel(1, 0, 0x80FFFFFF);
  s.CopyAreaAlpha(0, 0, 2, 1, 0, 0, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0xFFFFFFu);
  // Half alpha over black gives 255 * 128 >> 8 = 127. Dividing by 255 would give 128, so this path
  // rounds differently from the weighted copies above.
  EXPECT_EQ(d.GetPixel(1, 0), 0x7F7F7Fu);
  ContextDescriptor plain = Numbered(2, 1), target = Blank(2, 1);
  // A source format without alpha is copied unchanged.
  plain.CopyAreaAlpha(0, 0, 2, 1, 0, 0, &target);
  EXPECT_EQ(target.GetDirectPixel(1, 0), Number(1, 0));
}

TEST(ContextAreaCopy, ModulatedAndMaskedAlphaCopies) {
  ContextDescriptor s = Blank(2, 1, ImageData::X8R8G8B8), d = Blank(2, 1, ImageData::X8R8G8B8);
  s.Box(0, 0, 2, 1, 0xFFFFFF);
  s.CopyAreaModulated(0, 0, 2, 1, 0, 0, 0x00FF8000, &d);
  EXPECT_EQ(d.GetPixel(0, 0), 0xFF8000u);
  // Modulating with white in each channel must give back the source exactly, without losing a step
  // to rounding.
  s.CopyAreaModulated(0, 0, 2, 1, 0, 0, 0xFFFFFFFFu, &d);
  EXPECT_EQ(d.GetPixel(1, 0), 0xFFFFFFu);
  ContextDescriptor mask = Blank(2, 1, ImageData::P8), t = Blank(2, 1, ImageData::X8R8G8B8);
  // Pixel 0 keeps a mask of 0 and must stay untouched, while pixel 1 takes the green tint in full.
  mask.PutDirectPixel(1, 0, 255);
  s.CopyAreaMaskedAlpha(0, 0, 2, 1, 0, 0, 255, 0xFF00FF00, &mask, &t);
  EXPECT_EQ(t.GetDirectPixel(0, 0), 0u);
  EXPECT_EQ(t.GetDirectPixel(1, 0), 0x0000FF00u);  // top byte 255 * 255 / 255 * 0 / 255
}

}  // namespace
