/*
 * Checks how bitmaps become icons, regions and greyed icons by comparing exact pixels and
 * rectangles. Small pictures with known pixels go through a helper, and the result is read back
 * through GDI into plain vectors that can be compared whole. The tests own what they make, so
 * bitmaps, regions, icons and the bitmaps taken out of an icon are each released by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Gdi.h"
#include "platform/GdiIcons.h"
#include "platform/testing/Faults.h"
#include "winhelpers/Bitmaps.h"

namespace {

namespace H = Win::Helpers;

// A 32-bit bitmap of the given pixels (0x00RRGGBB, rows top-down).
HBITMAP Bitmap(int width, int height, const std::vector<std::uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run top-down, so pixels[0] is the upper left corner; a
  // positive one would flip the picture.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Rows of 32-bit pixels need no padding, so one copy fills the whole picture. `pixels` must hold
  // width * height entries.
  if (b) std::memcpy(bits, pixels.data(), pixels.size() * 4);
  return b;
}

// The pixels of a bitmap as GDI colours, rows top-down.
std::vector<COLORREF> Pixels(HBITMAP bitmap) {
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<COLORREF> out;
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) out.push_back(GetPixel(dc, x, y));
  // A bitmap can be selected into only one device context at a time and cannot be deleted while
  // selected, so it is taken out before the context goes.
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

// Reads the rectangles that make up a region. The first call, with no buffer, answers the size in
// bytes; the second fills in the header and the rectangles behind it. An empty region gives an
// empty vector.
std::vector<RECT> Rects(HRGN region) {
  const DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<BYTE> data(size);
  auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
  GetRegionData(region, size, rgn);
  const auto* rects = reinterpret_cast<const RECT*>(rgn->Buffer);
  return std::vector<RECT>(rects, rects + rgn->rdh.nCount);
}

constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(Icons, AnIconKeepsItsPixelsAndMask) {
  // Pixels 0 and 4 have the transparent colour: they turn black in the colour bitmap and white in
  // the mask. Pixel 3 is black as well but opaque, and only its mask value of 0 tells it from
  // those two.
  const std::vector<std::uint32_t> pixels = {0x00FF00FF, 0x00123456, 0x00FFFFFF, 0x00000000, 0x00FF00FF, 0x00ABCDEF};
  HBITMAP bitmap = Bitmap(3, 2, pixels);
  HDC screen = GetDC(nullptr);
  HICON icon = H::IconFromBitmap(screen, bitmap, RGB(255, 0, 255));
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 0u);
  const std::vector<COLORREF> colours = Pixels(info.hbmColor);
  const std::vector<COLORREF> mask = Pixels(info.hbmMask);
  const std::vector<COLORREF> wantColours = {0, RGB(0x12, 0x34, 0x56), kWhite, 0, 0, RGB(0xAB, 0xCD, 0xEF)};
  const std::vector<COLORREF> wantMask = {kWhite, 0, 0, 0, kWhite, 0};
  EXPECT_EQ(colours, wantColours);
  EXPECT_EQ(mask, wantMask);
  // The caller's bitmap is not changed.
  EXPECT_EQ(Pixels(bitmap)[0], RGB(255, 0, 255));
  // GetIconInfo hands out new bitmaps that the caller must delete; destroying the icon does not
  // free them.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);

  // No pixel of the transparent colour: the mask is all 0.
  ICONINFO plain{};
  EXPECT_TRUE(H::IconInfoFromBitmap(screen, bitmap, &plain, RGB(1, 2, 3)));
  for (COLORREF c : Pixels(plain.hbmMask)) EXPECT_EQ(c, 0u);
  DeleteObject(plain.hbmColor);
  DeleteObject(plain.hbmMask);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
}

TEST(Icons, RegionsOfTheOpaquePixels) {
  HBITMAP three = Bitmap(3, 1, {0x00112233, 0x00FF00FF, 0x00112233});
  HRGN region = H::RegionFromBitmap(three, 0x00FF00FF);
  ASSERT_NE(region, nullptr);
  // Right edges are exclusive: the opaque pixels at x = 0 and x = 2 give 0..1 and 2..3.
  const std::vector<RECT> rects = Rects(region);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].left, 0);
  EXPECT_EQ(rects[0].right, 1);
  EXPECT_EQ(rects[1].left, 2);
  EXPECT_EQ(rects[1].right, 3);
  EXPECT_EQ(rects[1].top, 0);
  EXPECT_EQ(rects[1].bottom, 1);
  DeleteObject(region);

  HRGN empty = H::RegionFromBitmap(three, 0x00112233);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Rects(empty).size(), 1u);  // the middle pixel
  DeleteObject(empty);
  HBITMAP clear = Bitmap(2, 2, {7, 7, 7, 7});
  HRGN none = H::RegionFromBitmap(clear, 7);
  ASSERT_NE(none, nullptr);
  // A picture with nothing opaque gives a valid but empty region; null is the answer for a missing
  // bitmap.
  EXPECT_TRUE(Rects(none).empty());
  DeleteObject(none);
  EXPECT_EQ(H::RegionFromBitmap(nullptr, 0), nullptr);
  DeleteObject(three);
  DeleteObject(clear);
}

TEST(Icons, ManyRunsAreUnitedInBatches) {
  std::vector<std::uint32_t> runs(6000);
  // Even pixels are white and odd ones transparent, so no two runs touch: 6000 pixels give 3000
  // rectangles, the last starting at 5998.
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = i % 2 ? 0 : 0x00FFFFFF;
  HBITMAP bitmap = Bitmap(6000, 1, runs);
  Platform::Test::CallCounter parts("ExtCreateRegion");
  HRGN region = H::RegionFromBitmap(bitmap, 0);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(parts.Count(), 2u);
  const std::vector<RECT> rects = Rects(region);
  ASSERT_EQ(rects.size(), 3000u);
  EXPECT_EQ(rects[2999].left, 5998);
  DeleteObject(region);
  DeleteObject(bitmap);
}

TEST(Icons, GreyedIcons) {
  // Red, white, mid grey, black; 4 by 1, with its hot spot off the centre.
  HBITMAP colour = Bitmap(4, 1, {0x00FF0000, 0x00FFFFFF, 0x00808080, 0x00000000});
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  ASSERT_NE(icon, nullptr);
  for (bool flat : {false, true}) {
    HICON grey = H::GrayedIcon(icon, flat ? 1 : 0);
    ASSERT_NE(grey, nullptr);
    ICONINFO got{};
    ASSERT_TRUE(GetIconInfo(grey, &got));
    // Flat greying turns the three pixels that are not black into 128. The other way goes by
    // brightness: pure red becomes 76, white stays white, and mid grey 128 comes out as 127, so
    // the comparison also fixes the rounding.
    const std::vector<COLORREF> want = flat ? std::vector<COLORREF>{RGB(128, 128, 128), RGB(128, 128, 128),
                                                                    RGB(128, 128, 128), 0}
                                            : std::vector<COLORREF>{RGB(76, 76, 76), kWhite, RGB(127, 127, 127), 0};
    EXPECT_EQ(Pixels(got.hbmColor), want) << flat;  // the bitmap's own size, whatever the hot spot
    DeleteObject(got.hbmColor);
    DeleteObject(got.hbmMask);
    DestroyIcon(grey);
  }
  EXPECT_EQ(H::GrayedIcon(nullptr, 0), nullptr);
  DestroyIcon(icon);
  DeleteObject(colour);
  DeleteObject(mask);
}

}  // namespace
