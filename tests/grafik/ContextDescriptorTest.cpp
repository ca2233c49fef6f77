/*
 * Covers a context itself: views of a page, owned pixel buffers, clipping, colour mapping,
 * drawing, conversion and line copies. A view writes straight into the memory of its page, so
 * those tests draw through the context and read the page back. The other tests give the context
 * pixels through CreateData, which allocates them, or SetData, which points it at a buffer of the
 * test. Clip bounds are inclusive throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Common/Grafik/Image.h"
#include "tests/grafik/PixelAllocationFaults.h"
#include "tests/grafik/RasterTestSupport.h"

using RasterTest::BufferPage;
using RasterTest::LogLines;
using Vek::Graphic::ContextDescriptor;
using Vek::Graphic::ImageData;

namespace {

// Reads in page coordinates, ignoring the page's offset, so it shows where a write through the
// context really landed. The pitch counts bytes, hence the factor 2 on x alone, and memcpy avoids
// reading bytes through a pointer of another type.
uint16_t PagePixel16(BufferPage& page, int x, int y) {
  uint16_t v;
  std::memcpy(&v, page.Bytes().data() + y * page.Pitch() + 2 * x, 2);
  return v;
}

TEST(ContextDescriptor, DefaultIsEmptyAndDrawsNothing) {
  ContextDescriptor c;
  EXPECT_TRUE(c.Empty());
  EXPECT_EQ(c.Width(), 0);
  // Without pixels, drawing and reading must return quietly, and a read answers 0.
  c.PutPixel(0, 0, 0xFFFFFF);
  c.HLine(0, 10, 0, 0xFFFFFF);
  EXPECT_EQ(c.GetPixel(0, 0), 0u);
}

TEST(ContextDescriptor, PageViewWithOffset) {
  BufferPage page(640, 480, 16);
  // Row 0 of the view is page row 90, so 480 - 90 = 390 rows remain and the last one, 389, is page
  // row 479.
  page.SetOffset(0, 90);
  ContextDescriptor c(&page);
  EXPECT_FALSE(c.Empty());
  EXPECT_EQ(c.Height(), 390);
  EXPECT_EQ(c.Width(), 640);
  EXPECT_EQ(c.Pitch(), page.Pitch());
  EXPECT_EQ(c.ClipLeft(), 0);
  EXPECT_EQ(c.ClipTop(), 0);
  EXPECT_EQ(c.ClipRight(), 639);
  EXPECT_EQ(c.ClipBottom(), 389);
  EXPECT_EQ(c.Data(), page.Data() + 90 * page.Pitch());
  c.PutPixel(0, 0, 0xFFFFFF);
  EXPECT_EQ(PagePixel16(page, 0, 90), 0xFFFF);
  c.Box(0, 389, 640, 5, 0xFFFFFF);  // the last row only: the rest is off the page
  EXPECT_EQ(PagePixel16(page, 639, 479), 0xFFFF);
}

// A page that has a size but no pixels (not locked, say).
class PixellessPage : public Vek::Graphic::GFXPage {
 public:
  // Sets the dimensions without supplying any memory, so the data pointer stays null.
  PixellessPage(int width, int height, unsigned depth) { SetSize(static_cast<unsigned>(width), height, depth); }
  void GFXBegin() override {}
  void GFXEnd() override {}
};

TEST(ContextDescriptor, PageWithoutPixelsDrawsNothingWithOrWithoutOffset) {
  PixellessPage page(640, 480, 16);
  for (int offset : {0, 90}) {
    SCOPED_TRACE(offset);
    page.SetOffset(0, offset);
    ContextDescriptor c(&page);
    // Adding 90 rows to a null pointer would give an address that passes a null check, so the
    // context must keep null even with an offset.
    EXPECT_EQ(c.Data(), nullptr);
    c.PutPixel(0, 0, 0xFFFFFF);
    c.Box(0, 0, 640, 480, 0xFFFFFF);
    EXPECT_EQ(c.GetPixel(0, 0), 0u);
    EXPECT_FALSE(c.ReplaceColor(0, 0xFFFFFF));
  }
}

TEST(ContextDescriptor, PageViewsOutsideThePage) {
  BufferPage page(64, 480, 16);
  // An offset beyond the top makes the view empty. One beyond the bottom doesn't: that view keeps
  // its data but has no rows.
  page.SetOffset(0, -500);
  ContextDescriptor above(&page);
  EXPECT_TRUE(above.Empty());
  page.SetOffset(0, 500);
  ContextDescriptor below(&page);
  EXPECT_FALSE(below.Empty());
  EXPECT_EQ(below.ClipTop(), 0);
  // The clip bottom isn't held at 0: 480 - 1 - 500 = -21. It lies above the clip top, so no row
  // passes the clip test, while Height() stops at 0.
  EXPECT_EQ(below.ClipBottom(), -21);
  EXPECT_EQ(below.Height(), 0);
  below.Box(0, -10, 64, 100, 0xFFFFFF);
  below.PutDirectPixel(0, 0, 0xFFFF);
  page.SetOffset(100, 0);
  ContextDescriptor right(&page);
  EXPECT_EQ(right.Width(), 0);
  right.HLine(-200, 200, 0, 0xFFFFFF);
  // None of the calls on the two outlying views may have changed a byte of the page.
  for (uint8_t b : page.Bytes()) ASSERT_EQ(b, 0);
}

// A view that starts before the page's first byte keeps every access,
// raw ones and copies included, inside the page.
TEST(ContextDescriptor, NegativeOffsetStaysOnThePage) {
  BufferPage page(8, 4, 16);
  // View pixel (2, 1) is now page pixel (0, 0). Anything further left or higher would lie before
  // the page's memory, so the clip rectangle has to start there.
  page.SetOffset(-2, -1);
  ContextDescriptor c(&page);
  EXPECT_EQ(c.ClipLeft(), 2);
  EXPECT_EQ(c.ClipTop(), 1);
  c.Box(0, 0, 20, 20, 0xFFFFFF);
  EXPECT_EQ(PagePixel16(page, 0, 0), 0xFFFF);
  // Raw access takes no colour mapping but must obey the same bounds: the write is dropped and the
  // read answers 0.
  c.PutDirectPixel(0, 0, 0x1234);
  EXPECT_EQ(c.GetDirectPixel(0, 0), 0u);
  // Searches the visible part, which the box above filled with white, and turns it black.
  EXPECT_TRUE(c.ReplaceColor(0xFFFFFFFF, 0x000000));
  ContextDescriptor copy(c);
  EXPECT_EQ(copy.GetDirectPixel(2, 1), 0u);
  ContextDescriptor target;
  ASSERT_TRUE(target.CreateData(8, 4, ImageData::X1R5G5B5));
  c.CopyArea(2, 1, 6, 3, 0, 0, &target);  // converts an owned copy of the visible part
  EXPECT_EQ(c.ImageFormat(), ImageData::X1R5G5B5);
}

TEST(ContextDescriptor, PageDepthsPickTheFormat) {
  BufferPage p15(4, 4, 15), p16(4, 4, 16), p8(4, 4, 8);
  ::Palette grey(4);
  EXPECT_EQ(ContextDescriptor(&p15).ImageFormat(), ImageData::X1R5G5B5);
  EXPECT_EQ(ContextDescriptor(&p15).Depth(), 15);
  EXPECT_EQ(ContextDescriptor(&p16).ImageFormat(), ImageData::R5G6B5);
  // The table passed along with a page is taken at 8 bits; at 16 bits it is ignored and the
  // context has no entries.
  EXPECT_EQ(ContextDescriptor(&p8, &grey).Palette().Entries(), 4);
  EXPECT_EQ(ContextDescriptor(&p16, &grey).Palette().Entries(), 0);
}

TEST(ContextDescriptor, MapColorByDepth) {
  const int rows[][2] = {{24, 0xFFFFFF}, {32, 0xFFFFFF}, {15, 0x7FFF}, {16, 0xFFFF}, {8, 0}};
  for (auto r : rows) {
    ContextDescriptor c;
    // Mapping depends on the format alone, so no pixels are needed. The pitch of 0 leaves the row
    // length to the context.
    c.SetData(1, 1, 0, ImageData::FormatFromDepth(r[0]), nullptr);
    // With an empty table no entry can match, and the answer is index 0.
    if (r[0] == 8) c.Palette().Clear();
    EXPECT_EQ(c.MapColor(0xFFFFFF), static_cast<unsigned>(r[1])) << r[0];
  }
  ContextDescriptor c;
  c.SetData(1, 1, 0, ImageData::X8R8G8B8, nullptr);
  // At 32 bits the value passes through as it is, top byte included.
  EXPECT_EQ(c.MapColor(0x12345678), 0x12345678u);
  ::Palette p(3);
  p.SetColor(2, 0xFF, 0, 0);
  c.SetPalette(p);
  // The colour isn't in the table exactly; the nearest entry, 0xFF0000 at index 2, must be chosen.
  EXPECT_EQ(c.MapColorPaletted(0xFE0000), 2u);
}

TEST(ContextDescriptor, BlendPixel) {
  uint32_t px = 0x0000FF;
  ContextDescriptor c;
  c.SetData(1, 1, 0, ImageData::X8R8G8B8, &px);
  // Both channels end at 0x7F: the source gives 255 * 128 >> 8 = 127 and the target keeps the same
  // share, as the two weights add up to 256.
  c.BlendPixel(0, 0, 0xFF0000, 128);
  EXPECT_EQ(px, 0x7F007Fu);
  // Weights above 255 must replace the pixel entirely. The shift alone would leave 254 from a
  // weight of 255.
  c.BlendPixel(0, 0, 0xFF0000, 300);
  EXPECT_EQ(px, 0xFF0000u);
  px = 0;
  c.BlendPixel(0, 0, 0xFF0000, 254);  // red times 254 does not fit 31 bits
  EXPECT_EQ(px, 0xFD0000u);
  px = 0x00FFFFFF;
  c.BlendPixel(0, 0, 0, 254);
  EXPECT_EQ(px, 0x010101u);
  // A negative weight counts as 0 and leaves the pixel as it was.
  c.BlendPixel(0, 0, 0xFFFFFF, -5);
  EXPECT_EQ(px, 0x010101u);
}

TEST(ContextDescriptor, SpansAndBoxes) {
  ContextDescriptor c;
  ASSERT_TRUE(c.CreateData(20, 6, ImageData::P8));
  c.Palette().SetColor(5, 0xFF, 0xFF, 0xFF);
  // The ends come in reverse order and both belong to the line, so columns 3 to 9 are filled.
  c.HLine(9, 3, 1, 0xFFFFFF);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(c.GetDirectPixel(x, 1), (x >= 3 && x <= 9) ? 5u : 0u) << x;
  c.SetClipRect(4, 0, 15, 5);
  c.HLine(0, 3, 2, 0xFFFFFF);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(c.GetDirectPixel(x, 2), 0u);
  // The box reaches past the clip rectangle on the right and at the bottom, which leaves columns
  // 10 to 15 and rows 3 to 5.
  c.Box(10, 3, 10, 10, 0xFFFFFF);
  EXPECT_EQ(c.GetDirectPixel(15, 5), 5u);
  EXPECT_EQ(c.GetDirectPixel(16, 5), 0u);
  EXPECT_EQ(c.GetDirectPixel(10, 2), 0u);
  c.Box(0, 0, 0, 6, 0xFFFFFF);  // no width: nothing
  EXPECT_EQ(c.GetDirectPixel(4, 0), 0u);
}

TEST(ContextDescriptor, SetClipRectFallsBackToTheEdges) {
  ContextDescriptor c;
  ASSERT_TRUE(c.CreateData(100, 50, ImageData::R5G6B5));
  // Each bound is judged on its own: -5 and 2000 go to the image edges. The top of 3 lies below
  // the bottom of 1 and falls back to 0, while the bottom is kept.
  c.SetClipRect(-5, 3, 2000, 1);
  EXPECT_EQ(c.ClipLeft(), 0);
  EXPECT_EQ(c.ClipTop(), 0);
  EXPECT_EQ(c.ClipRight(), 99);
  EXPECT_EQ(c.ClipBottom(), 1);
  c.SetClipRect(10, 20, 30, 40);
  EXPECT_EQ(c.ClipLeft(), 10);
  EXPECT_EQ(c.ClipBottom(), 40);
}

// The context draws lines and ellipses like the page does.
TEST(ContextDescriptor, OutlinesMatchThePage) {
  // The meaning of a to d depends on the kind: two end points for a line, centre and radii for the
  // ellipses, position and size for the rectangle.
  struct Shape {
    int kind, a, b, c, d;
  };
  const Shape shapes[] = {{0, 2, 3, 40, 17}, {0, 40, 1, 3, 30},  {0, -10, -5, 60, 50}, {1, 20, 16, 15, 9},
                          {1, 5, 5, 12, 20}, {2, 20, 16, 15, 9}, {2, 30, 2, 40, 40},   {3, 3, 4, 20, 10}};
  for (const Shape& s : shapes) {
    BufferPage viaPage(48, 32, 16), viaContext(48, 32, 16);
    ContextDescriptor c(&viaContext);
    // The page takes raw pixel values while the context maps a colour, so white has to be given in
    // both forms.
    const unsigned colour = 0xFFFFFF, raw = 0xFFFF;
    switch (s.kind) {
      case 0:
        viaPage.Line(s.a, s.b, s.c, s.d, raw, false);
        c.Line(s.a, s.b, s.c, s.d, colour);
        break;
      case 1:
        viaPage.Ellipse(s.a, s.b, s.c, s.d, raw);
        // The negated radius must draw the same ellipse as the positive one given to the page.
        c.Ellipse(s.a, s.b, -s.c, s.d, colour);
        break;
      case 2:
        viaPage.FilledEllipse(s.a, s.b, s.c, s.d, raw);
        c.FilledEllipse(s.a, s.b, s.c, s.d, colour);
        break;
      case 3:
        // The page wants inclusive corners where the context wants a size: position 3 and width 20
        // end at column 22.
        viaPage.Rectangle(s.a, s.b, s.a + s.c - 1, s.b + s.d - 1, raw);
        c.Rectangle(s.a, s.b, s.c, s.d, colour);
        break;
    }
    EXPECT_EQ(viaPage.Bytes(), viaContext.Bytes()) << "shape " << s.kind << " " << s.a;
  }
}

TEST(ContextDescriptor, AntialiasedLineBlendsPairs) {
  std::vector<uint32_t> px(8 * 4, 0);
  ContextDescriptor c;
  // A pitch of 0 gives packed rows here, so pixel (x, y) is px[y * 8 + x].
  c.SetData(8, 4, 0, ImageData::X8R8G8B8, px.data());
  c.AntialiasedLine(0, 0, 4, 1, 0xFFFFFF);
  EXPECT_EQ(px[0], 0xFFFFFFu);
  EXPECT_EQ(px[8 + 4], 0xFFFFFFu);
  // gradient 0x4000: column 1 weight 0x40, column 2 0x80, column 3 0xC0.
  const int weights[] = {0x40, 0x80, 0xC0};
  for (int x = 1; x <= 3; ++x) {
    const uint32_t w = static_cast<uint32_t>(weights[x - 1]);
    // The two rows share the colour between them. In column 1 the upper one gets 255 * 191 >> 8 =
    // 190 and the lower one 255 * 64 >> 8 = 63.
    const uint32_t upper = (255 * (255 - w)) >> 8, lower = (255 * w) >> 8;
    EXPECT_EQ(px[x] & 0xFF, upper) << x;
    EXPECT_EQ(px[8 + x] & 0xFF, lower) << x;
  }
  EXPECT_EQ(px[16 + 2], 0u);
  std::fill(px.begin(), px.end(), 0);
  c.AntialiasedLine(1, 0, 1, 3, 0xFFFFFF);  // vertical: a plain line
  for (int y = 0; y < 4; ++y) EXPECT_EQ(px[y * 8 + 1], 0xFFFFFFu);
}

TEST(ContextDescriptor, ReplaceColor) {
  ContextDescriptor c;
  ASSERT_TRUE(c.CreateData(4, 2, ImageData::X8R8G8B8));
  // The image is still black, so there is nothing to find and the answer is false.
  EXPECT_FALSE(c.ReplaceColor(0xFF123456, 0xFFFFFF));
  c.PutPixel(1, 1, 0x123456);
  c.PutPixel(3, 0, 0x123456);
  c.SetClipRect(0, 0, 3, 0);
  // The top byte of the searched colour is ignored, so 0xFF123456 finds the stored 0x00123456. The
  // clip rectangle holds row 0 alone, which protects the match at (1, 1).
  EXPECT_TRUE(c.ReplaceColor(0xFF123456, 0xABCDEF));
  EXPECT_EQ(c.GetDirectPixel(3, 0), 0xABCDEFu);
  // Widened again so that (1, 1) lies inside the clip rectangle when it is read.
  c.SetClipRect(0, 0, 3, 1);
  EXPECT_EQ(c.GetDirectPixel(1, 1), 0x123456u);
  // Matches outside the clip rectangle alone still answer true; they stay.
  c.SetClipRect(0, 0, 3, 0);
  EXPECT_TRUE(c.ReplaceColor(0xFF123456, 0x000001));
  c.SetClipRect(0, 0, 3, 1);
  EXPECT_EQ(c.GetDirectPixel(1, 1), 0x123456u);
}

TEST(ContextDescriptor, DirectPixels) {
  LogLines log;
  uint8_t bytes[4] = {};
  ContextDescriptor c;
  c.SetData(16, 1, 0, ImageData::P2, bytes);
  // Four pixels share a byte, the leftmost in the highest bits. Pixel 5 is the second of byte 1,
  // so the value 2 is shifted by 4 and gives 0x20.
  c.PutDirectPixel(5, 0, 2);
  EXPECT_EQ(bytes[1], 0x20);
  EXPECT_EQ(c.GetDirectPixel(5, 0), 2u);
  EXPECT_EQ(c.GetDirectPixel(16, 0), 0u);
  c.SetData(4, 1, 0, 0, bytes);  // an unknown depth
  c.PutDirectPixel(0, 0, 1);
  EXPECT_EQ(c.GetDirectPixel(0, 0), 0u);
  EXPECT_TRUE(log.Has("ContextDescriptor: unknown depth 0"));
  EXPECT_TRUE(log.Has("ContextDescriptor::GetDirectPixel unsupported depth 0"));
  EXPECT_TRUE(log.Has("ContextDescriptor::PutDirectPixel unsupported depth 0"));
}

TEST(ContextDescriptor, CopiesOwnTheirPixels) {
  // Padded rows of the source land in packed rows of the copy.
  ImageData padded;
  ASSERT_TRUE(padded.CreateData(3, 2, ImageData::P8, 8));
  // Bytes count up from 1 through the padding. Row 1 starts at byte 8 with the value 9; a copy
  // that ignored the pitch would find 4 there.
  for (int i = 0; i < 16; ++i) padded.Data()[i] = static_cast<uint8_t>(i + 1);
  ContextDescriptor fromData(padded);
  EXPECT_EQ(fromData.Pitch(), 3);
  EXPECT_EQ(fromData.GetDirectPixel(0, 1), 9u);
  EXPECT_EQ(fromData.GetDirectPixel(2, 1), 11u);
  ContextDescriptor copy(fromData);
  // Separate buffers keep either context valid when the other is changed or destroyed.
  EXPECT_NE(copy.Data(), fromData.Data());
  EXPECT_EQ(copy.GetDirectPixel(2, 1), 11u);
  ContextDescriptor assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetDirectPixel(1, 0), 2u);
  EXPECT_EQ(assigned.ClipRight(), 2);
  EXPECT_FALSE(assigned.Empty());
  assigned.Clear();
  EXPECT_TRUE(assigned.Empty());
  EXPECT_EQ(assigned.Width(), 0);
}

TEST(ContextDescriptor, FailedAllocationLeavesTheCopyEmpty) {
  ContextDescriptor source;
  ASSERT_TRUE(source.CreateData(4, 4, ImageData::R5G6B5));
  // Armed once the source exists, so the copy constructor makes the failing allocation, and
  // switched off right after it.
  Vek::Graphic::FailPixelAllocationAfter(0);
  ContextDescriptor copy(source);
  Vek::Graphic::FailPixelAllocationAfter(-1);
  EXPECT_TRUE(copy.Empty());
  copy.PutPixel(0, 0, 0xFFFFFF);
}

TEST(ContextDescriptor, ConversionsFollowDepthAndTable) {
  ContextDescriptor c;
  ASSERT_TRUE(c.CreateData(3, 2, ImageData::X1R5G5B5));
  c.PutPixel(1, 1, 0xFFFFFF);
  // The result is a new context that the caller must delete, hence the unique_ptr; c keeps its own
  // format until ChangeDepth below converts it in place.
  std::unique_ptr<ContextDescriptor> as24(c.ConvertToDepth(24, 0, false, 0, 0, 0, 0, 0));
  ASSERT_NE(as24, nullptr);
  EXPECT_EQ(as24->Depth(), 24);
  EXPECT_EQ(as24->GetPixel(1, 1), 0xFFFFFFu);
  ASSERT_TRUE(c.ChangeDepth(16, 0, false, 0, 0, 0, 0, 0));
  EXPECT_EQ(c.Depth(), 16);
  EXPECT_EQ(c.GetDirectPixel(1, 1), 0xFFFFu);
  // The drawing functions depend on the depth, so the conversion has to leave a set that fits 16
  // bits.
  EXPECT_NE(c.Primitives().BoxBlendFill, nullptr);
  LogLines log;
  EXPECT_EQ(c.ConvertToFormat(10, 0, false, 0, 0, 0, 0, 0), nullptr);
  EXPECT_TRUE(log.Has("ContextDescriptor::ConvertTo: ConvertInto failed"));
}

TEST(ContextDescriptor, CopyLineCutsBothEndsAgainstBothClips) {
  struct Row {
    int x, count, dx;
    int firstTarget, copied;
  };
  // A start at -3 loses 3 pixels and moves the first target to 3. A target at -4 loses 4 and
  // starts at 0. A count of 50 at target 2 ends after 8, at the target's edge.
  const Row rows[] = {{0, 10, 0, 0, 10}, {-3, 10, 0, 3, 7}, {0, 10, -4, 0, 6},
                      {5, 10, 0, 0, 5},  {0, 50, 2, 2, 8},  {11, 2, 0, 0, 0}};
  for (const Row& r : rows) {
    ContextDescriptor s, d;
    ASSERT_TRUE(s.CreateData(10, 1, ImageData::P8));
    ASSERT_TRUE(d.CreateData(10, 2, ImageData::P8));
    for (int x = 0; x < 10; ++x) s.PutDirectPixel(x, 0, static_cast<unsigned>(x + 1));
    s.CopyLine(r.x, 0, r.count, r.dx, 1, &d);
    int copied = 0, first = -1;
    for (int x = 0; x < 10; ++x)
      if (d.GetDirectPixel(x, 1) != 0) {
        if (first < 0) first = x;
        ++copied;
        // Traces a target column back to its source column and adds the 1 that was stored with it.
        // In the second row, column 3 comes from 3 - 0 - 3 = 0 and holds 1.
        EXPECT_EQ(d.GetDirectPixel(x, 1), static_cast<unsigned>(x - r.dx + r.x + 1)) << r.x << " " << r.dx;
      }
    EXPECT_EQ(copied, r.copied) << r.x << " " << r.dx;
    if (copied) {
      EXPECT_EQ(first, r.firstTarget);
    }
  }
}

TEST(ContextDescriptor, BlendBoxClipsAndKeepsWeightsInRange) {
  ContextDescriptor c;
  ASSERT_TRUE(c.CreateData(4, 4, ImageData::R5G6B5));
  // Of the four columns and rows, two of each lie before the image, so (0, 0) to (1, 1) remain.
  // The weight of 500 counts as full.
  c.BlendBox(-2, -2, 4, 4, 0xFFFFFF, 500);
  EXPECT_EQ(c.GetDirectPixel(1, 1), 0xFFFFu);
  EXPECT_EQ(c.GetDirectPixel(2, 2), 0u);
  ContextDescriptor c24;
  ASSERT_TRUE(c24.CreateData(4, 4, ImageData::R8G8B8));
  c24.BlendBox(0, 0, 4, 4, 0xFFFFFF, 255);  // no member at 24 bits
  EXPECT_EQ(c24.GetPixel(0, 0), 0u);
}

}  // namespace
