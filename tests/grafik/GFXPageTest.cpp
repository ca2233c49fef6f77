/*
 * Checks GFXPage, the drawing surface, from its geometry and colour packing up to lines, ellipses
 * and pixel effects. Most tests draw on a BufferPage, which supplies the memory, and then compare
 * either its raw bytes or the set of non-zero pixels with results worked out by hand or by a
 * simpler drawing call. Offset and clip rectangle are state kept in the page and shared by the
 * calls, so several tests draw with an offset and set it back to 0 before reading absolute
 * positions. The last tests cover pages without pixels, the change mark and destruction through
 * the base class.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Common/Grafik/Image.h"
#include "tests/grafik/RasterTestSupport.h"

using RasterTest::BufferPage;
using Vek::Graphic::GFXPage;

namespace {

// The non-zero pixels, read through GetPixel (which adds the offset).
std::set<std::pair<int, int>> SetPixels(const GFXPage& page) {
  // Coordinates in the result are relative to the current offset, and whatever the offset pushes
  // beyond the page reads as 0 and is lost. Set the offset to 0 first to get page positions.
  std::set<std::pair<int, int>> set;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      if (page.GetPixel(x, y) != 0) set.insert({x, y});
  return set;
}

TEST(GFXPage, SizesPitchesAndClip) {
  struct Row {
    unsigned width, depth;
    int pitch;
  };
  // A row is rounded up to whole bytes and then to a multiple of 4. Nine 4-bit pixels take 36
  // bits, so 5 bytes and a pitch of 8; 15-bit pixels take two bytes each, so ten need 20.
  const Row rows[] = {{1, 8, 4}, {3, 24, 12}, {5, 1, 4}, {10, 15, 20}, {9, 2, 4}, {9, 4, 8}, {3, 32, 12}};
  for (const Row& r : rows) {
    GFXPage page;
    page.SetSize(r.width, 7, r.depth);
    EXPECT_EQ(page.Pitch(), r.pitch) << r.width << "x" << r.depth;
    EXPECT_EQ(page.ClipRight(), static_cast<int>(r.width) - 1);
    EXPECT_EQ(page.ClipBottom(), 6);
  }
  GFXPage page;
  page.SetSize(40, 200, 16);
  page.SetOffset(3, 4);
  // Swapped edges are put in order before they are cut to the page: 50 and 20 become 20 to 39, and
  // 300 becomes 199. The offset set above does not shift the clip.
  page.SetClipRect(50, 10, 20, 300);
  EXPECT_EQ(page.ClipLeft(), 20);
  EXPECT_EQ(page.ClipRight(), 39);
  EXPECT_EQ(page.ClipTop(), 10);
  EXPECT_EQ(page.ClipBottom(), 199);
  // Four times -1 brings back the whole page.
  page.SetClipRect(-1, -1, -1, -1);
  EXPECT_EQ(page.ClipLeft(), 0);
  EXPECT_EQ(page.ClipTop(), 0);
  EXPECT_EQ(page.ClipRight(), 39);
  EXPECT_EQ(page.ClipBottom(), 199);
  page.SetClipRect(-5, -1, 3, 2);
  EXPECT_EQ(page.ClipLeft(), 0);
  EXPECT_EQ(page.ClipTop(), 0);

  // The two top bits count in combination: both together leave the depth at 16, while 0x40000000
  // alone turns it into 15.
  page.SetFormatFlags(0xC0000000);
  EXPECT_EQ(page.Depth(), 16u);
  page.SetFormatFlags(0x40000000);
  EXPECT_EQ(page.Depth(), 15u);
  page.Reset();
  EXPECT_EQ(page.Depth(), 0u);
  EXPECT_EQ(page.Width(), 0);
  EXPECT_EQ(page.FormatFlags(), 0u);
  EXPECT_EQ(page.OffsetX, 3);  // the offset stays
  EXPECT_EQ(page.OffsetY, 4);
}

TEST(GFXPage, ColoursByDepth) {
  GFXPage page;
  page.SetSize(1, 1, 15);
  EXPECT_EQ(page.MapColor(0xFFFFFF), 0x7FFFu);
  // The top byte 0xAB is dropped, and full green becomes 31 << 5 = 0x03E0.
  EXPECT_EQ(page.MapColor(0xAB00FF00), 0x03E0u);
  // Eight-bit channels lose their low three bits: 255 gives 31 << 10 = 0x7C00, and 8 gives 1.
  EXPECT_EQ(page.PackColor(255, 0, 8, 0), 0x7C01u);
  // PackChannels expects channels already at the width of the depth, so 31 is full here and green
  // goes up to 63 at 16 bits.
  EXPECT_EQ(page.PackChannels(31, 31, 31, 0), 0x7FFFu);
  page.SetSize(1, 1, 16);
  EXPECT_EQ(page.MapColor(0xFFFFFF), 0xFFFFu);
  EXPECT_EQ(page.PackColor(255, 255, 255, 0), 0xFFFFu);
  EXPECT_EQ(page.PackChannels(31, 63, 31, 0), 0xFFFFu);
  page.SetSize(1, 1, 24);
  EXPECT_EQ(page.MapColor(0x123456), 0x123456u);
  EXPECT_EQ(page.PackColor(0x12, 0x34, 0x56, 0x78), 0x123456u);
  page.SetSize(1, 1, 32);
  EXPECT_EQ(page.PackColor(0x12, 0x34, 0x56, 0x78), 0x78123456u);
  EXPECT_EQ(page.PackChannels(0x12, 0x34, 0x56, 0x78), 0x78123456u);
  page.SetSize(1, 1, 8);
  // An 8-bit page has no direct colour layout to pack into, so the answer is 0.
  EXPECT_EQ(page.MapColor(0xFFFFFF), 0u);
  EXPECT_EQ(page.PackColor(1, 2, 3, 4), 0u);
}

TEST(GFXPage, PixelsByDepth) {
  struct Row {
    unsigned depth;
    unsigned colour;
    unsigned readBack;
  };
  // Colours wider than the pixel are cut to its low bits: 5 becomes 1 at one bit, and 0x1AB
  // becomes 0xAB at eight.
  const Row rows[] = {{1, 5, 1},
                      {4, 0x1F, 0x0F},
                      {8, 0x1AB, 0xAB},
                      {15, 0x17FFF, 0x7FFF},
                      {16, 0xF81F, 0xF81F},
                      {24, 0xAB123456, 0x123456},
                      {32, 0xAB123456, 0xAB123456}};
  for (const Row& r : rows) {
    BufferPage page(9, 3, r.depth);
    page.PutPixel(5, 2, r.colour, true);
    EXPECT_EQ(page.GetPixel(5, 2), r.readBack) << r.depth;
    // Below 8 bits neighbours share a byte, so a write that does not mask its own bits would show
    // up here.
    EXPECT_EQ(page.GetPixel(4, 2), 0u) << r.depth;
    EXPECT_EQ(page.GetPixel(6, 2), 0u) << r.depth;
    page.PutPixel(5, 2, 0, true);
    EXPECT_EQ(page.GetPixel(5, 2), 0u) << r.depth;
  }
  // 4-bit pixels keep their neighbour and only four bits of the colour.
  BufferPage nibbles(4, 1, 4);
  nibbles.PutPixel(1, 0, 0x3A, true);
  nibbles.PutPixel(0, 0, 0x25, true);
  // Even positions use the high half of the byte: pixel 0 gives 5 and pixel 1 gives A.
  EXPECT_EQ(nibbles.Bytes()[0], 0x5A);
  // 24-bit pixels are blue, green, red.
  BufferPage rgb(2, 1, 24);
  rgb.PutPixel(1, 0, 0x123456, true);
  // Pixel 1 starts at byte 3, so its blue is at 3 and its red at 5.
  EXPECT_EQ(rgb.Bytes()[3], 0x56);
  EXPECT_EQ(rgb.Bytes()[5], 0x12);
}

TEST(GFXPage, OffsetsAndClipping) {
  BufferPage page(20, 100, 16);
  page.SetOffset(0, 90);
  // Both ends of a box are included, so this lights ten pixels. With the offset they land in row
  // 90, and together with the single pixel below they make the 11 counted later.
  page.Box(0, 0, 9, 0, 0xFFFF, false);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(page.GetPixel(x, 0), x <= 9 ? 0xFFFFu : 0u) << x;
  page.Box(5, 1, 5, 1, 0x1234, false);
  page.SetOffset(0, 0);
  EXPECT_EQ(page.GetPixel(5, 91), 0x1234u);
  EXPECT_EQ(page.GetPixel(9, 90), 0xFFFFu);
  EXPECT_EQ(SetPixels(page).size(), 11u);

  // Reading outside the page answers 0; writing outside the clip changes nothing.
  EXPECT_EQ(page.GetPixel(-1, 0), 0u);
  EXPECT_EQ(page.GetPixel(20, 0), 0u);
  const std::vector<uint8_t> before = page.Bytes();
  // The calls that follow stay just outside columns and rows 2 to 5, to catch limits that are off
  // by one.
  page.SetClipRect(2, 2, 5, 5);
  page.PutPixel(1, 3, 0xFFFF, true);
  page.PutPixel(6, 3, 0xFFFF, true);
  page.HLine(-50, 1, 3, 0xFFFF, true);
  page.Box(0, 6, 19, 99, 0xFFFF, true);
  page.Line(0, 0, 19, 1, 0xFFFF, true);
  page.PutPixel(2'000'000'000, 2'000'000'000, 0xFFFF, false);
  // Offset plus far corner is 4,000,000,000, more than a 32-bit int holds. A sum that wrapped
  // round could land back inside the clip.
  page.SetOffset(2'000'000'000, 2'000'000'000);
  page.Box(0, 0, 2'000'000'000, 2'000'000'000, 0xFFFF, false);
  EXPECT_EQ(page.Bytes(), before);
}

// Row fills must write exactly the pixels that one PutPixel each would.
TEST(GFXPage, RowFillsMatchSinglePixels) {
  const unsigned depths[] = {1, 4, 8, 15, 16, 24, 32};
  // The ranges start and end at odd and even positions, within one byte and across several, run
  // backwards, and leave the page on either side, so that each partial first and last byte is met.
  const int ranges[][2] = {{0, 39}, {1, 2}, {1, 6}, {7, 16}, {3, 3}, {5, 30}, {16, 8}, {-10, 4}, {35, 60}, {0, 0}};
  for (unsigned depth : depths) {
    for (const auto& r : ranges) {
      for (int clip = 0; clip < 2; ++clip) {
        const unsigned colour = depth == 1 ? 1 : depth == 4 ? 0x0B : 0x00A5C3E1u;
        // The 0x5A background reveals bits that a fill clears or sets by mistake, and comparing
        // all bytes also covers row 0.
        BufferPage filled(40, 2, depth, 0x5A);
        BufferPage single(40, 2, depth, 0x5A);
        if (clip) {
          filled.SetClipRect(3, 0, 33, 1);
          single.SetClipRect(3, 0, 33, 1);
        }
        filled.HLine(r[0], r[1], 1, colour, true);
        // HLine accepts its ends in either order, so the loop has to sort them.
        for (int x = std::min(r[0], r[1]); x <= std::max(r[0], r[1]); ++x) single.PutPixel(x, 1, colour, true);
        EXPECT_EQ(filled.Bytes(), single.Bytes())
            << "depth " << depth << " from " << r[0] << " to " << r[1] << (clip ? " clipped" : "");
      }
    }
  }
}

TEST(GFXPage, SubByteRows) {
  BufferPage bits(24, 1, 1);
  // The leftmost pixel is the highest bit. Pixel 7 is the last bit of byte 0, 8 to 15 fill byte 1,
  // and 16 is the top bit of byte 2.
  bits.HLine(7, 16, 0, 1, true);
  EXPECT_EQ(bits.Bytes()[0], 0x01);
  EXPECT_EQ(bits.Bytes()[1], 0xFF);
  EXPECT_EQ(bits.Bytes()[2], 0x80);

  BufferPage nibbles(8, 1, 4);
  nibbles.HLine(1, 6, 0, 3, true);
  const uint8_t expected[4] = {0x03, 0x33, 0x33, 0x30};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(nibbles.Bytes()[i], expected[i]) << i;
  // An odd start right before the end still draws both pixels.
  BufferPage pair(8, 1, 4);
  // There is no whole byte between the two halves here, so a fill that handles only full bytes
  // would draw nothing.
  pair.HLine(3, 4, 0, 7, true);
  EXPECT_EQ(pair.Bytes()[1], 0x07);
  EXPECT_EQ(pair.Bytes()[2], 0x70);
}

TEST(GFXPage, FillHelpers) {
  uint8_t bytes[20];
  std::fill(std::begin(bytes), std::end(bytes), 0xEE);
  // The length counts bytes, not pixels: 6 bytes are three 16-bit pixels, low byte first, and the
  // colour's upper bits are dropped. The 0xEE bytes behind them show that the fill stops in time.
  FillPixels16(bytes, 6, 0xAB1234);
  const uint8_t sixteen[8] = {0x34, 0x12, 0x34, 0x12, 0x34, 0x12, 0xEE, 0xEE};
  EXPECT_TRUE(std::equal(sixteen, sixteen + 8, bytes));

  std::fill(std::begin(bytes), std::end(bytes), 0xEE);
  FillPixels24(bytes, 15, 0x123456);
  const uint8_t bgr[3] = {0x56, 0x34, 0x12};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(bytes[i], bgr[i % 3]) << i;
  EXPECT_EQ(bytes[15], 0xEE);

  std::fill(std::begin(bytes), std::end(bytes), 0xEE);
  FillPixels32(bytes, 8, 0x11223344);
  EXPECT_EQ(bytes[0], 0x44);
  EXPECT_EQ(bytes[7], 0x11);
  EXPECT_EQ(bytes[8], 0xEE);
  FillBytes(bytes, 3, 0x1AB);
  EXPECT_EQ(bytes[2], 0xAB);
  // This byte is left over from the 32-bit fill above, which wrote 44 33 22 11.
  EXPECT_EQ(bytes[3], 0x11);
}

TEST(GFXPage, Lines) {
  BufferPage page(10, 10, 8);
  page.Line(0, 0, 3, 1, 1, true);
  EXPECT_EQ(SetPixels(page), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));

  BufferPage steep(10, 10, 8);
  steep.SetOffset(1, 1);
  // With the offset the line runs from (3, 4) to (1, 1). It is taller than wide, so it gets one
  // pixel per row, four in all.
  steep.Line(2, 3, 0, 0, 1, false);
  steep.SetOffset(0, 0);
  EXPECT_EQ(SetPixels(steep).count({3, 4}), 1u);
  EXPECT_EQ(SetPixels(steep).count({1, 1}), 1u);
  EXPECT_EQ(SetPixels(steep).size(), 4u);

  BufferPage clipped(10, 10, 8);
  clipped.SetClipRect(2, 2, 7, 7);
  clipped.ClippedLine(-5, 0, 1, 9, 1, true);  // both ends left of the clip
  EXPECT_TRUE(SetPixels(clipped).empty());
  clipped.ClippedLine(-10, 5, 50, 5, 1, true);
  std::set<std::pair<int, int>> row;
  for (int x = 2; x <= 7; ++x) row.insert({x, 5});
  EXPECT_EQ(SetPixels(clipped), row);
  // The code adds 1 for left of the clip, 2 for right, 4 for below and 8 for above. Two ends that
  // share a bit lie beyond the same edge, as in the first clipped line above.
  EXPECT_EQ(clipped.OutCode(1, 8), 1 | 4);
  EXPECT_EQ(clipped.OutCode(8, 1), 2 | 8);
  EXPECT_EQ(clipped.OutCode(2, 7), 0);

  BufferPage frame(10, 10, 8);
  frame.SetOffset(1, 2);
  // The corners come in reverse order and land on (1, 2) and (4, 5). The outline of a 4 x 4 square
  // has 12 pixels.
  frame.Rectangle(3, 3, 0, 0, 1);
  frame.SetOffset(0, 0);
  const auto set = SetPixels(frame);
  EXPECT_EQ(set.size(), 12u);
  EXPECT_EQ(set.count({1, 2}), 1u);
  EXPECT_EQ(set.count({4, 5}), 1u);
  EXPECT_EQ(set.count({2, 3}), 0u);
}

TEST(GFXPage, Ellipses) {
  BufferPage page(11, 11, 8);
  page.Ellipse(5, 5, 2, 2, 1);
  EXPECT_EQ(SetPixels(page),
            (std::set<std::pair<int, int>>{{7, 5}, {3, 5}, {4, 6}, {4, 4}, {6, 6}, {6, 4}, {5, 7}, {5, 3}}));
  BufferPage filled(11, 11, 8);
  filled.FilledEllipse(5, 5, 2, 2, 1);
  std::set<std::pair<int, int>> disc;
  // The filled shape spans the outline's points row by row: five pixels in the middle row, three
  // above and below, and one at each tip.
  for (int x = 3; x <= 7; ++x) disc.insert({x, 5});
  for (int x = 4; x <= 6; ++x) disc.insert({x, 4}), disc.insert({x, 6});
  disc.insert({5, 3});
  disc.insert({5, 7});
  EXPECT_EQ(SetPixels(filled), disc);

  // A radius whose products overflow 32 bits: the visible arc lies on the circle.
  const int r = 3000;
  BufferPage large(12, 40, 8);
  // The centre lies at x = 3002, far right of the page, so only the leftmost part of the circle
  // near x = 2 is visible. Products such as 3000 to the fourth power, 8.1e13, need more than 32
  // bits.
  large.Ellipse(r + 2, 20, r, r, 1);
  const auto arc = SetPixels(large);
  EXPECT_EQ(arc.count({2, 20}), 1u);
  EXPECT_GT(arc.size(), 20u);
  for (const auto& p : arc) {
    const double d = std::hypot(p.first - (r + 2), p.second - 20);
    EXPECT_NEAR(d, r, 1.5) << p.first << "," << p.second;
  }
  BufferPage same(12, 40, 8);
  // Equal bytes show that Ellipse draws a radius of this size just as LargeEllipse does.
  same.LargeEllipse(r + 2, 20, r, r, 1);
  EXPECT_EQ(same.Bytes(), large.Bytes());
}

TEST(GFXPage, PixelEffects) {
  struct Row {
    unsigned depth;
    unsigned flags;
    unsigned pixel;
    int effect;  // 0 darken, 1 lighten, 2 halve
    unsigned steps;
    unsigned result;
  };
  // Steps apply to each channel separately and stop at 0 or at the channel's maximum: 0x7C00
  // lightened by 2 keeps red at 31 and gives 0x7C42. Halving 0xFFFF turns 31, 63, 31 into 15, 31,
  // 15, which is 0x7BEF. With both format flags a 16-bit page steps in the 15-bit layout, hence
  // 0x0421 instead of 0x0821, and an 8-bit pixel stays as it was.
  const Row rows[] = {
      {15, 0, 0x7FFF, 0, 100, 0},    {15, 0, 0, 1, 1, 0x0421},
      {15, 0, 0x7FFF, 2, 0, 0x3DEF}, {15, 0, 0x7C00, 1, 2, 0x7C42},
      {16, 0, 0xFFFF, 0, 100, 0},    {16, 0, 0, 1, 1, 0x0821},
      {16, 0, 0xFFFF, 2, 0, 0x7BEF}, {16, 0, 0xF800, 1, 1, 0xF821},
      {16, 0, 0x0842, 0, 1, 0x0021}, {16, 0x40000000u | 0x80000000u, 0, 1, 1, 0x0421},
      {8, 0, 0x80, 0, 5, 0x80},
  };
  for (const Row& r : rows) {
    BufferPage page(4, 4, r.depth);
    page.SetFormatFlags(r.flags);
    // The effects must apply the offset as PutPixel does here, or they would change a different
    // pixel from the one read back.
    page.SetOffset(1, 1);
    page.PutPixel(1, 2, r.pixel, false);
    if (r.effect == 0) page.DarkenPixel(1, 2, r.steps);
    if (r.effect == 1) page.LightenPixel(1, 2, r.steps);
    if (r.effect == 2) page.HalvePixel(1, 2);
    EXPECT_EQ(page.GetPixel(1, 2), r.result) << r.depth << " " << std::hex << r.pixel << " effect " << r.effect;
  }
}

TEST(GFXPage, UnsupportedDepthAndMissingPixelsDrawNothing) {
  BufferPage two(16, 4, 2, 0x5A);
  const std::vector<uint8_t> before = two.Bytes();
  two.PutPixel(1, 1, 3, true);
  two.HLine(0, 15, 1, 3, true);
  two.Box(0, 0, 15, 3, 3, true);
  EXPECT_EQ(two.GetPixel(1, 1), 0u);
  EXPECT_EQ(two.Bytes(), before);

  GFXPage empty;
  // A plain GFXPage gets a size and a clip but no memory, so these coordinates pass the clip and
  // each call has to notice the missing pixels itself.
  empty.SetSize(640, 480, 16);
  empty.PutPixel(1, 1, 1, true);
  empty.HLine(0, 639, 2, 1, true);
  empty.Box(0, 0, 639, 479, 1, true);
  empty.Line(0, 0, 639, 479, 1, true);
  empty.ClippedLine(-1, -1, 700, 500, 1, true);
  empty.Rectangle(0, 0, 10, 10, 1);
  empty.Ellipse(50, 50, 20, 10, 1);
  empty.FilledEllipse(50, 50, 20, 10, 1);
  empty.DarkenPixel(1, 1, 3);
  empty.LightenPixel(1, 1, 3);
  empty.HalvePixel(1, 1);
  EXPECT_EQ(empty.GetPixel(1, 1), 0u);
}

// A page's mark moves with everything that may write its pixels or give it
// others, and stays while they are only read; no two pages, a copy among
// them, share a mark.
TEST(GFXPage, TheMarkMovesWithEveryChangeOfThePixels) {
  // Data counts as a change because it hands out a writable pointer, and the page cannot see what
  // is written through it.
  const struct {
    const char* what;
    std::function<void(BufferPage&)> change;
  } changes[] = {
      {"PutPixel", [](BufferPage& p) { p.PutPixel(1, 1, 5, false); }},
      {"HLine", [](BufferPage& p) { p.HLine(0, 5, 2, 5, false); }},
      {"Box", [](BufferPage& p) { p.Box(0, 0, 3, 3, 5, true); }},
      {"Line", [](BufferPage& p) { p.Line(0, 0, 7, 3, 5, false); }},
      {"Rectangle", [](BufferPage& p) { p.Rectangle(1, 1, 6, 5, 5); }},
      {"Ellipse", [](BufferPage& p) { p.Ellipse(4, 4, 2, 2, 5); }},
      {"FilledEllipse", [](BufferPage& p) { p.FilledEllipse(4, 4, 2, 2, 5); }},
      {"HalvePixel", [](BufferPage& p) { p.HalvePixel(2, 2); }},
      {"Data", [](BufferPage& p) { p.Data()[0] = 1; }},
      {"SetSize", [](BufferPage& p) { p.SetSize(8, 8, 16); }},
      {"SetPitch", [](BufferPage& p) { p.SetPitch(16); }},
      {"SetFormatFlags", [](BufferPage& p) { p.SetFormatFlags(GFXPage::Is555); }},
      {"SetClipRect", [](BufferPage& p) { p.SetClipRect(1, 1, 4, 4); }},
      {"Reset", [](BufferPage& p) { p.Reset(); }},
      {"PixelsChanged", [](BufferPage& p) { p.PixelsChanged(); }},
  };
  for (const auto& c : changes) {
    // A new page for each entry keeps one change from hiding that another leaves the mark alone.
    BufferPage page(8, 8, 16);
    const GFXPage::Mark before = page.PixelMark();
    c.change(page);
    EXPECT_NE(page.PixelMark(), before) << c.what;
  }
  BufferPage page(8, 8, 16);
  const GFXPage::Mark mark = page.PixelMark();
  EXPECT_EQ(page.GetPixel(1, 1), 0u);
  // 8 + 8 + 16 = 32; the sum calls three readers at once before the mark is compared.
  EXPECT_EQ(page.Width() + page.Height() + page.Pitch(), 32);
  EXPECT_EQ(page.MapColor(0xFFFFFF), 0xFFFFu);
  EXPECT_EQ(page.PixelMark(), mark) << "read only";
  BufferPage other(8, 8, 16);
  EXPECT_NE(other.PixelMark(), mark);
  const GFXPage& base = page;
  // Copying through the base reference makes a plain GFXPage, whose mark must be its own: the two
  // can be changed separately afterwards.
  const GFXPage copy(base);
  EXPECT_NE(copy.PixelMark(), page.PixelMark());
}

TEST(GFXPage, DerivedPagesAreDestroyedThroughTheBase) {
  // Deleting through a base pointer requires a virtual destructor; without one the behaviour is
  // undefined and the derived buffer may stay allocated.
  std::unique_ptr<GFXPage> page = std::make_unique<BufferPage>(64, 64, 32);
  page->Box(0, 0, 63, 63, 0x123456, true);
  EXPECT_EQ(page->GetPixel(63, 63), 0x123456u);
  page.reset();  // the buffer of the derived page is freed (the leak check would say otherwise)
}

}  // namespace
