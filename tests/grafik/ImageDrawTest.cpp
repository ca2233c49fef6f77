/*
 * Draws small images onto in-memory pages and compares the page pixels with values computed in the
 * test. Images are filled with PutPixel, sometimes given a run list by Compress, and then drawn
 * with PutImage, whose flags choose opaque, keyed, mirrored, blended or masked copying. The order
 * matters where a run list is used, because it records the transparent pixels at the time Compress
 * runs. Further tests cover scaling, colour replacement and cutting images out of images or pages.
 * BufferPage exposes its bytes and counts its locks, and LogLines collects the messages that some
 * failures produce.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Common/Grafik/Image.h"
#include "tests/grafik/RasterTestSupport.h"

using RasterTest::BufferPage;
using RasterTest::LogLines;
using Vek::Graphic::Image;

namespace {

// Reads one page pixel as its raw value, without colour conversion. The value starts at 0 because
// fewer than four bytes may be copied. Coordinates are not checked, and depths below 8 would copy
// zero bytes, so the 4-bit test reads the page bytes itself.
uint32_t PageGet(BufferPage& page, int x, int y) {
  const int bytes = page.Depth() == 15 ? 2 : static_cast<int>(page.Depth()) / 8;
  uint32_t v = 0;
  std::memcpy(&v, page.Bytes().data() + y * page.Pitch() + bytes * x, static_cast<size_t>(bytes));
  return v;
}

// An image of the depth whose pixel (x, y) is 1 + x + 16 * y.
std::unique_ptr<Image> NumberedImage(unsigned width, unsigned height, unsigned depth) {
  // No pixel is 0, so with the key left at 0 the whole image counts as opaque. Values are distinct
  // up to a width of 16; beyond that they repeat, for example 17 at both (16, 0) and (0, 1).
  auto image = std::make_unique<Image>(width, height, depth, 0, 0);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) image->PutPixel(x, y, 1 + x + 16 * y);
  return image;
}

TEST(ImageDraw, OpaqueCopyClipsAndAddsTheOffset) {
  struct Row {
    int x, y, offsetX, offsetY;
  };
  // Inside, clipped on each side, shifted by the offset, and flush with
  // the bottom right corner (inside by no pixel to spare, then out by one).
  const Row rows[] = {{2, 3, 0, 0},  {-3, 0, 0, 0}, {0, -2, 0, 0}, {1, 1, 3, 2}, {14, 10, 0, 0},
                      {11, 8, 0, 0}, {10, 7, 1, 1}, {12, 8, 0, 0}, {11, 9, 0, 0}};
  for (const Row& r : rows) {
    // An image without a run list must be drawn the same way with and without FlagRunListIfAny.
    for (unsigned flags : {0u, Image::FlagRunListIfAny}) {
      BufferPage page(16, 12, 16);
      page.SetOffset(r.offsetX, r.offsetY);
      auto image = NumberedImage(5, 4, 16);
      EXPECT_TRUE(image->PutImage(&page, r.x, r.y, flags));
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
          // Maps the page pixel back into the image, so every page pixel is checked, including
          // those that must stay untouched. At x = 11 the five columns end exactly at column 15;
          // at x = 12 the last one is cut off.
          const int ix = x - r.x - r.offsetX, iy = y - r.y - r.offsetY;
          const uint32_t expected = ix >= 0 && ix < 5 && iy >= 0 && iy < 4 ? 1u + ix + 16u * iy : 0u;
          ASSERT_EQ(PageGet(page, x, y), expected) << r.x << "," << r.y << " at " << x << "," << y;
        }
    }
  }
}

TEST(ImageDraw, ConvertsToThePageDepthOnce) {
  BufferPage page(4, 4, 16);
  Image image(2, 2, 15, 0, 0);
  image.PutPixel(0, 0, 0x7FFF);
  EXPECT_TRUE(image.PutImage(&page, 0, 0, Image::FlagRunListIfAny));
  // Drawing changes the image itself: it is converted to the page's depth in place, so the second
  // PutImage finds equal depths. Code that keeps the image must expect the new depth.
  EXPECT_EQ(image.GetDepth(), 16u);
  EXPECT_EQ(PageGet(page, 0, 0), 0xFFFFu);
  EXPECT_TRUE(image.PutImage(&page, 2, 2, Image::FlagRunListIfAny));
  EXPECT_EQ(PageGet(page, 2, 2), 0xFFFFu);
  // A depth the image cannot reach fails.
  LogLines log;
  BufferPage page2(4, 4, 2);
  // There is no way from depth 16 to depth 2, so nothing is drawn and the call reports false. The
  // log object has to exist before the call to catch the message.
  EXPECT_FALSE(image.PutImage(&page2, 0, 0, 0));
  EXPECT_TRUE(log.Has("Image.PutImage: Depth 16 is not equal to actual screen 2."));
}

TEST(ImageDraw, TransparencyByKeyAndByRunList) {
  // Pixels 0, 7, 0, 7 with the key 0 in the run list; the key then moves to 7.
  auto make = [] {
    auto image = std::make_unique<Image>(4, 1, 16, 0, 0);
    image->PutPixel(1, 0, 7);
    image->PutPixel(3, 0, 7);
    return image;
  };
  {
    BufferPage page(4, 1, 16, 0x11);
    auto image = make();
    image->PutImage(&page, 0, 0, Image::FlagRunListIfAny);  // no run list: opaque
    EXPECT_EQ(PageGet(page, 0, 0), 0u);
  }
  {
    BufferPage page(4, 1, 16, 0x11);
    auto image = make();
    // Freezes the transparent pixels into the run list while the key is still 0. Moving the key
    // afterwards does not rebuild the list, so the two flags below give different pictures from
    // the same image.
    image->Compress(true);
    image->SetTransparentColor(0xFFFFFF);  // the run list still says 0
    image->PutImage(&page, 0, 0, Image::FlagRunListIfAny);
    // The page was filled with the byte 0x11, so an untouched 16-bit pixel reads 0x1111.
    EXPECT_EQ(PageGet(page, 0, 0), 0x1111u);
    EXPECT_EQ(PageGet(page, 1, 0), 7u);
    image->PutImage(&page, 0, 0, Image::FlagTransparent);  // the key now: nothing is 0xFFFF
    EXPECT_EQ(PageGet(page, 0, 0), 0u);
  }
}

TEST(ImageDraw, MirroredKeyedCopies) {
  for (unsigned depth : {8u, 16u, 24u, 32u}) {
    BufferPage page(8, 4, depth, 0);
    // Mirroring happens within the image's own width and clipping applies to the result. At x =
    // -3, page column 0 shows mirrored column 3, which is image column 4 - 3 = 1 with the value 2.
    auto image = NumberedImage(5, 3, depth);
    // Columns 3.. of the mirrored image: image columns 1, 0.
    image->PutImage(&page, -3, 0, Image::FlagTransparent | Image::FlagMirrorX);
    EXPECT_EQ(PageGet(page, 0, 0), 2u) << depth;
    EXPECT_EQ(PageGet(page, 1, 0), 1u) << depth;
    EXPECT_EQ(PageGet(page, 2, 0), 0u) << depth;
    BufferPage flipped(8, 4, depth, 0);
    image->PutImage(&flipped, 0, 0, Image::FlagTransparent | Image::FlagMirrorY);
    // Flipped vertically, the top page row shows image row 2, so the first pixel is 33. Page pixel
    // (4, 2) comes from image row 0 and is 5.
    EXPECT_EQ(PageGet(flipped, 0, 0), 1u + 16 * 2) << depth;
    EXPECT_EQ(PageGet(flipped, 4, 2), 5u) << depth;
  }
}

TEST(ImageDraw, OutsideTheClipDrawsNothingAndLocksNothing) {
  BufferPage page(8, 8, 16);
  page.SetClipRect(2, 2, 5, 5);
  auto image = NumberedImage(2, 2, 16);
  // Being completely clipped away counts as success. The page must not be locked for it, which the
  // begin counter shows; a visible draw locks once and unlocks once.
  EXPECT_TRUE(image->PutImage(&page, 6, 0, 0));
  EXPECT_TRUE(image->PutImage(&page, 0, 0, 0));
  EXPECT_EQ(page.begins, 0);
  EXPECT_TRUE(image->PutImage(&page, 1, 1, 0));
  EXPECT_EQ(page.begins, 1);
  EXPECT_EQ(page.ends, 1);
  EXPECT_EQ(PageGet(page, 1, 1), 0u);
  // Of the image at (1, 1), just its lower right pixel reaches the clip rectangle. Its value is 1
  // + 1 + 16 = 18.
  EXPECT_EQ(PageGet(page, 2, 2), NumberedImage(2, 2, 16)->GetPixel(1, 1));
}

TEST(ImageDraw, HalfBlendAndShade) {
  BufferPage page(2, 1, 16, 0);
  Image image(2, 1, 16, 0, 0);
  image.PutPixel(0, 0, 0xFFFF);
  image.PutImage(&page, 0, 0, Image::FlagTransparent | Image::FlagHalfBlend);
  // Halving white gives 15 for red and blue but 30 for green, since low green bits are dropped
  // before the shift: 15 << 11 | 30 << 5 | 15 is 0x7BCF. The second pixel equals the key and
  // leaves the page alone.
  EXPECT_EQ(PageGet(page, 0, 0), 0x7BCFu);
  EXPECT_EQ(PageGet(page, 1, 0), 0u);
  // Shade: half brightness where the mask is not its own key.
  BufferPage shaded(2, 1, 16, 0);
  Image mask(2, 1, 16, 0, 0);
  mask.PutPixel(1, 0, 5);
  image.PutPixel(1, 0, 0xFFFF);
  image.PutImage(&shaded, 0, 0, Image::FlagTransparent | Image::FlagShade, &mask);
  // The mask is tested against its own key 0. Its first pixel matches, so the image pixel is drawn
  // at full brightness; the second holds 5 and is halved.
  EXPECT_EQ(PageGet(shaded, 0, 0), 0xFFFFu);
  EXPECT_EQ(PageGet(shaded, 1, 0), 0x7BCFu);
  LogLines log;
  Image small(1, 1, 16, 0, 0);
  BufferPage untouched(2, 1, 16, 0);
  // The mask must cover the whole image. With one that is too small, or with none, the draw is
  // abandoned before it touches the page and the log tells why.
  image.PutImage(&untouched, 0, 0, Image::FlagTransparent | Image::FlagShade, &small);
  image.PutImage(&untouched, 0, 0, Image::FlagTransparent | Image::FlagShade, nullptr);
  EXPECT_EQ(PageGet(untouched, 0, 0), 0u);
  EXPECT_TRUE(log.Has("Fehler: Image.PutImage MaskImage smaller than Image."));
  EXPECT_TRUE(log.Has("Fehler: Image.PutImage No MaskImage found for Mask Operation."));
}

TEST(ImageDraw, ShadeIsUnbuiltOnTrueColourPages) {
  LogLines log;
  BufferPage page(2, 1, 24, 0);
  Image image(2, 1, 24, 0, 0);
  image.PutPixel(0, 0, 0xFFFFFF);
  EXPECT_TRUE(image.PutImage(&page, 0, 0, Image::FlagTransparent | Image::FlagShade));
  EXPECT_EQ(PageGet(page, 0, 0), 0u);
  EXPECT_TRUE(log.Has("Status: Image.PutImage Baustelle."));
}

TEST(ImageDraw, AlphaSectors) {
  Image image(1, 1, 16, 0, 0);
  uint16_t pixels[3] = {0x1234, 0x0000, 0x0000};
  const uint8_t alpha[3] = {7, 255, 128};
  // The weight is alpha >> 3 out of 32. Alpha 7 has weight 0 and leaves the pixel alone, 128
  // weighs 16 and gives 31 * 16 / 32 = 15, and 255 weighs 31, so even full alpha stays just below
  // the colour.
  image.PutAlphaSector(reinterpret_cast<uint8_t*>(pixels), alpha, 3, 0xFFFF, 16);
  EXPECT_EQ(pixels[0], 0x1234);
  EXPECT_EQ(pixels[1], (31u * 31 / 32) << 11 | (63u * 31 / 32) << 5 | (31u * 31 / 32));
  EXPECT_EQ(pixels[2], 15u << 11 | 31u << 5 | 15u);
  uint8_t rgb[3] = {0, 0, 0};
  const uint8_t full = 255;
  image.PutAlphaSector(rgb, &full, 1, 0xFF8000, 24);
  // 24-bit pixels are stored blue first, so red is the last byte: 255 * 31 / 32 = 247.
  EXPECT_EQ(rgb[2], 255 * 31 / 32);
  EXPECT_EQ(rgb[1], 128 * 31 / 32);
  EXPECT_EQ(rgb[0], 0);
  // The mask sector mixes image pixels in by mask >> 3, without threshold.
  uint16_t target[2] = {0, 0xFFFF};
  const uint16_t source[2] = {0xFFFF, 0};
  const uint8_t mask[2] = {255, 0};
  image.PutAlphaMaskSector(reinterpret_cast<uint8_t*>(target), reinterpret_cast<const uint8_t*>(source), mask, 2);
  // Spread layout: red at bit 20, green at bit 9, blue at bit 0; blue times 31
  // reaches bit 9 and carries into green's place.
  const uint32_t spread = 0x1F00000u | 0x7E00u | 0x1Fu, e = spread * 31;
  EXPECT_EQ(target[0], ((e >> 14) & 0xF800) | ((e >> 9) & 0x7C0) | ((e >> 5) & 0x1F));
  // Blue is 31 * 31 = 961, whose top bit lands on the lowest bit of green's 63 * 31 = 1953. The
  // carry makes green 1954 and leaves blue with 14 instead of 30, while red gives 30.
  EXPECT_EQ(target[0], 0xF78Eu);
  // A weight of 0 still rewrites the pixel, and the page's lowest green bit is lost on the way.
  EXPECT_EQ(target[1], 0xFFFFu & 0xFFDF);
}

TEST(ImageDraw, AlphaMapAndAlphaMask) {
  // An 8-bit alpha map blends the colour source's key colour into the page.
  BufferPage page(4, 1, 16, 0);
  Image map(4, 1, 8, 0, 0);
  map.PutPixel(1, 0, 255);
  map.PutPixel(2, 0, 255);
  // The run list of the map decides where blending happens. With key 0 it covers pixels 1 and 2,
  // so page pixel 0 is skipped.
  map.Compress(true);
  Image colour(4, 1, 16, 0, 0);
  colour.SetTransparentColor(0xFFFFFF);
  EXPECT_TRUE(map.PutImage(&page, 0, 0, Image::FlagAlphaMap, &colour));
  // The map must stay at 8 bits, because its pixels are weights and not colours; converting it to
  // the page depth as PutImage does for ordinary images would destroy them.
  EXPECT_EQ(map.GetDepth(), 8u);
  EXPECT_EQ(PageGet(page, 0, 0), 0u);
  EXPECT_NE(PageGet(page, 1, 0), 0u);
  // A mask with a run list blends the image into the page.
  BufferPage masked(4, 1, 16, 0);
  Image image(4, 1, 16, 0, 0);
  for (unsigned x = 0; x < 4; ++x) image.PutPixel(x, 0, 0xFFFF);
  // Here the roles are swapped: the image supplies the colours and the mask argument supplies
  // weights and runs. The mask therefore needs its run list built beforehand, and it must be at
  // least as large as the image.
  EXPECT_TRUE(image.PutImage(&masked, 0, 0, Image::FlagAlphaMask, &map));
  EXPECT_EQ(PageGet(masked, 0, 0), 0u);
  EXPECT_NE(PageGet(masked, 2, 0), 0u);
  LogLines log;
  Image bare(4, 1, 8, 0, 0);
  image.PutImage(&masked, 0, 0, Image::FlagAlphaMask, &bare);
  EXPECT_TRUE(log.Has("Fehler: Image.PutCompressedAlphaMask No CompressList found."));
  Image small(2, 1, 8, 0, 0);
  small.Compress(true);
  image.PutImage(&masked, 0, 0, Image::FlagAlphaMask, &small);
  EXPECT_TRUE(log.Has("Fehler: Image.PutCompressedAlphaMask MaskImage smaller than Image."));
}

TEST(ImageDraw, AlphaMaskWiderThanTheImageReadsItsOwnRows) {
  // A 4 x 2 mask whose second row weighs nothing: only the first page row changes.
  Image mask(4, 2, 8, 0, 0);
  mask.SetTransparentColor(1);  // zeros are part of the runs
  // The image is 2 wide and the mask 4. If the mask were stepped by the image's width, the second
  // image row would read the 255s at mask columns 2 and 3 and change the page.
  for (unsigned x = 0; x < 4; ++x) mask.PutPixel(x, 0, 255);
  mask.Compress(true);
  Image image(2, 2, 16, 0, 0);
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 2; ++x) image.PutPixel(x, y, 0xFFFF);
  BufferPage page(2, 2, 16, 0);
  EXPECT_TRUE(image.PutImage(&page, 0, 0, Image::FlagAlphaMask, &mask));
  EXPECT_NE(PageGet(page, 0, 0), 0u);
  EXPECT_EQ(PageGet(page, 0, 1), 0u);
  EXPECT_EQ(PageGet(page, 1, 1), 0u);
}

TEST(ImageDraw, RunListClippedOnTheLeftAndTop) {
  // Row y of a 6 x 3 image: transparent at x < y + 1, opaque after.
  Image image(6, 3, 16, 0, 0);
  for (unsigned y = 0; y < 3; ++y)
    for (unsigned x = y + 1; x < 6; ++x) image.PutPixel(x, y, 0x100 + x);
  image.Compress(true);
  BufferPage page(6, 3, 16, 0xEE);
  // The clip cuts into the runs of each row and skips the first row's runs entirely. Page pixel
  // (0, 1) is image pixel (2, 2), still transparent there, so it keeps 0xEEEE; its right neighbour
  // shows 0x103.
  image.PutImage(&page, -2, -1, Image::FlagRunListIfAny);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const int ix = x + 2, iy = y + 1;
      const uint32_t expected = ix >= iy + 1 ? 0x100u + ix : 0xEEEEu;
      EXPECT_EQ(PageGet(page, x, y), expected) << x << "," << y;
    }
  // Four of the six columns remain after the shift by -2, so column 4 must be untouched.
  EXPECT_EQ(PageGet(page, 4, 0), 0xEEEEu);
}

TEST(ImageDraw, ReplaceColor) {
  BufferPage page(4, 1, 8, 0x55);
  Image image(4, 1, 8, 0, 0);
  image.PutPixel(1, 0, 3);
  image.PutPixel(2, 0, 9);
  // Pixels equal to the key 0 leave the page as it was, pixels of value 3 are drawn as 200, and
  // others are copied. The image itself is not changed.
  EXPECT_TRUE(image.PutImageReplaceColor(&page, 0, 0, 3, 200));
  EXPECT_EQ(PageGet(page, 0, 0), 0x55u);
  EXPECT_EQ(PageGet(page, 1, 0), 200u);
  EXPECT_EQ(PageGet(page, 2, 0), 9u);
  // Lying outside the page gives false here, whereas PutImage reports true in that case.
  EXPECT_FALSE(image.PutImageReplaceColor(&page, 9, 0, 3, 200));
  BufferPage page16(4, 1, 16, 0);
  Image image16(4, 1, 16, 0, 0);
  image16.PutPixel(0, 0, 1);
  EXPECT_TRUE(image16.PutImageReplaceColor(&page16, 0, 0, 1, 2));
  EXPECT_EQ(PageGet(page16, 0, 0), 0u);
  LogLines log;
  EXPECT_FALSE(image.PutImageReplaceColor(nullptr, 0, 0, 1, 2));
  EXPECT_TRUE(log.Has("Image.PutImageReplaceColor: pPage = NULL"));
}

TEST(ImageDraw, ScaledRows) {
  Image image(4, 2, 16, 0, 0);
  for (unsigned x = 0; x < 4; ++x) {
    image.PutPixel(x, 0, 1 + x);
    image.PutPixel(x, 1, 1 + x);
  }
  // Factor 2 for both rows: 8 pixels (and one more), each column twice, centred.
  const float doubled[] = {2.0f, 2.0f, 2.0f};
  BufferPage page(16, 2, 16, 0);
  EXPECT_TRUE(image.PutImageScale(&page, 4, 0, doubled, 0.0f, 2));
  for (int x = 0; x < 16; ++x) {
    // The scaled row is centred on x + width / 2 = 6 and is 8 wide, so it starts at 6 - 4 = 2. One
    // more pixel is drawn at j = 8, where j / 2 would be column 4 and is held at the last column,
    // 3.
    const int j = x - 2;
    const uint32_t expected = j >= 0 && j <= 8 ? 1u + std::min(j / 2, 3) : 0u;
    EXPECT_EQ(PageGet(page, x, 0), expected) << x;
  }
  // One row, a zero width, a phase far beyond the table: nothing divides by zero.
  Image row(4, 1, 16, 0, 0);
  const float zero[] = {0.0f, 0.0f};
  EXPECT_TRUE(row.PutImageScale(&page, 0, 0, zero, 0.0f, 1));
  EXPECT_TRUE(row.PutImageScale(&page, 0, 0, doubled, 1000.5f, 2));
  EXPECT_TRUE(row.PutImageScale(&page, -100, 0, doubled, -3.0f, 2));
  // A row that starts left of the page shows the same pixels as the same row
  // drawn wholly on a wider page.
  Image two(2, 1, 16, 0, 0);
  two.PutPixel(0, 0, 1);
  two.PutPixel(1, 0, 2);
  const float twelvefold[] = {12.0f, 12.0f};
  // Twelve times 2 pixels is 24. For x = 1 the centre is 2 and the start 2 - 12 = -10; for x = 21
  // it is 10. The same row pixel is therefore 20 columns further right on the wide page, and the
  // cut-off part must still advance the source column.
  BufferPage cut(16, 1, 16, 0), whole(64, 1, 16, 0);  // the row starts at -10 and at 10
  EXPECT_TRUE(two.PutImageScale(&cut, 1, 0, twelvefold, 0.0f, 1));
  EXPECT_TRUE(two.PutImageScale(&whole, 21, 0, twelvefold, 0.0f, 1));
  for (int column = 0; column < 16; ++column)
    EXPECT_EQ(PageGet(cut, column, 0), PageGet(whole, column + 20, 0)) << column;
  LogLines log;
  Image eight(2, 2, 8, 0, 0);
  BufferPage page8(4, 4, 8);
  EXPECT_TRUE(eight.PutImageScale(&page8, 0, 0, doubled, 0.0f, 2));
  // Scaling does not convert depths: an 8-bit image on the 16-bit page is refused.
  EXPECT_FALSE(eight.PutImageScale(&page, 0, 0, doubled, 0.0f, 2));
  EXPECT_TRUE(log.Has("Status: Image.PutImageScale 8 Bit gibt's noch nicht."));
  EXPECT_TRUE(log.Has("Image.PutImageScale Wrong Depth."));
}

TEST(ImageDraw, SubBytePagesStepByTheRowSize) {
  BufferPage page(16, 2, 4, 0);
  Image image(6, 2, 4, 0, 0);  // three bytes a row
  image.GetData()[0] = 0x12;
  image.GetData()[3] = 0x9A;
  // Two 4-bit pixels share a byte, so x = 2 begins at page byte 1. The second image row starts at
  // byte 3 and has to land one page pitch further down.
  EXPECT_TRUE(image.PutImage(&page, 2, 0, 0));
  EXPECT_EQ(page.Bytes()[1], 0x12);
  EXPECT_EQ(page.Bytes()[page.Pitch() + 1], 0x9A);
  LogLines log;
  image.PutImage(&page, 0, 0, Image::FlagTransparent);
  EXPECT_TRUE(log.Has("4-bit transparent not supported yet"));
}

TEST(ImageDraw, CutsOutOfImagesAndPages) {
  auto source = NumberedImage(32, 30, 16);
  // GetSubImage returns a new image owned by the caller, with the source's depth.
  std::unique_ptr<Image> part(source->GetSubImage(8, 12, 8, 12));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetWidth(), 8u);
  EXPECT_EQ(part->GetDepth(), 16u);
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 8; ++x) ASSERT_EQ(part->GetPixel(x, y), source->GetPixel(8 + x, 12 + y));
  // A start at or beyond the right or bottom edge gives a null pointer. A start inside succeeds
  // even if the rest overhangs, and the pixels without a source stay 0.
  EXPECT_EQ(source->GetSubImage(32, 0, 4, 4), nullptr);
  EXPECT_EQ(source->GetSubImage(0, 30, 4, 4), nullptr);
  std::unique_ptr<Image> edge(source->GetSubImage(30, 28, 4, 4));  // partly outside: the rest stays 0
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->GetPixel(1, 1), source->GetPixel(31, 29));
  EXPECT_EQ(edge->GetPixel(2, 2), 0u);

  BufferPage page(8, 4, 16);
  source->PutImage(&page, 0, 0, 0);
  Image shot(3, 2, 15, 0, 0);
  // GetImage fills the existing image and keeps its size and depth. GetNewImage below takes the
  // size from its arguments and the depth from the page, so the 1 by 1 image of 8 bits becomes one
  // of 16 bits.
  EXPECT_TRUE(shot.GetImage(&page, 1, 1));  // the page's pixels in the image's format
  EXPECT_EQ(shot.GetDepth(), 15u);
  Image fresh(1, 1, 8, 0, 0);
  LogLines log;
  EXPECT_FALSE(fresh.GetNewImage(nullptr, 0, 0, 2, 2));
  EXPECT_TRUE(log.Has("Fehler: Image.GetNewImage No ActualPage."));
  EXPECT_TRUE(fresh.GetNewImage(&page, 2, 1, 3, 2));
  EXPECT_EQ(fresh.GetDepth(), 16u);
  EXPECT_EQ(fresh.GetPixel(0, 0), source->GetPixel(2, 1));
}

// 80 x 25 cells of 8 x 12 glyphs in 16 colours, each cut out of a 512 x 48
// glyph image of depth 15 and put opaque onto a 640 x 300 page of depth 16.
TEST(ImageDraw, TextScreenPicture) {
  auto lit = [](unsigned glyph, unsigned x, unsigned y) { return ((glyph * 7 + x * 3 + y * 5) % 11) < 4; };
  Image glyphs(512, 48, 15, 0, 0);
  for (unsigned g = 0; g < 256; ++g)
    for (unsigned y = 0; y < 12; ++y)
      for (unsigned x = 0; x < 8; ++x)
        if (lit(g, x, y)) glyphs.PutPixel((g & 63) * 8 + x, (g >> 6) * 12 + y, 0x7FFF);
  const uint32_t colours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // Keeps the top five bits of each channel. 0xAA5500 has red 21, green 10 and blue 0, which gives
  // 0x5540.
  auto pack555 = [](uint32_t c) { return (c >> 9 & 0x7C00) | (c >> 6 & 0x3E0) | (c >> 3 & 0x1F); };
  auto glyphOf = [](int column, int row) { return static_cast<unsigned>(column * 3 + row * 80) & 255; };
  auto foreground = [](int column, int row) { return static_cast<unsigned>(column + row) % 16; };
  auto background = [](int column, int row) { return static_cast<unsigned>(column / 5 + 3 * row + 1) % 16; };

  BufferPage page(640, 300, 16);
  // The second pass draws over the finished picture, so the result must not depend on what the
  // page held before.
  for (int pass = 0; pass < 2; ++pass)
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) {
        const unsigned g = glyphOf(column, row);
        std::unique_ptr<Image> cell(
            glyphs.GetSubImage(static_cast<int>((g & 63) * 8), static_cast<int>((g >> 6) * 12), 8, 12));
        ASSERT_NE(cell, nullptr);
        // Recolours the cell in place: each pixel is read as lit or unlit before it is
        // overwritten. Working on a cut-out keeps the shared glyph image at depth 15 and free of
        // colours.
        for (unsigned y = 0; y < 12; ++y)
          for (unsigned x = 0; x < 8; ++x)
            cell->PutPixel(x, y,
                           pack555(
                               colours[cell->GetPixel(x, y) != 0 ? foreground(column, row) : background(column, row)]));
        // The cell has no run list, so black pixels are drawn as well. A keyed draw would let the
        // earlier contents show through black backgrounds.
        ASSERT_TRUE(cell->PutImage(&page, column * 8, row * 12, Image::FlagRunListIfAny));
        ASSERT_EQ(cell->GetDepth(), 16u);
      }
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 640; ++x) {
      const int column = x / 8, row = y / 12;
      const unsigned g = glyphOf(column, row);
      const uint32_t c = colours[lit(g, x % 8, y % 12) ? foreground(column, row) : background(column, row)];
      const uint32_t r5 = (c >> 19) & 31, g5 = (c >> 11) & 31, b5 = (c >> 3) & 31;
      // Repeats the path of a colour independently of the image code: cut to 5 bits, then green
      // widened with rounding. Green 0xAA becomes 21 and then (21 * 63 + 15) / 31 = 43, not 42.
      const uint32_t expected = r5 << 11 | ((g5 * 63 + 15) / 31) << 5 | b5;
      ASSERT_EQ(PageGet(page, x, y), expected) << x << "," << y;
    }
}

}  // namespace
