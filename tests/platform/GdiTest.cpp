#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Windows.h"
#include "platform/internal/Display.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Display.h"
#include "tests/support/PlainWindow.h"

namespace {

// A memory DC with a top-down DIB section of the given size and depth.
struct DibDC {
  DibDC(int width, int height, int bits, const std::vector<RGBQUAD>& table = {}) : width(width), height(height) {
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    h.biClrUsed = static_cast<DWORD>(table.size());
    std::memcpy(info.data(), &h, sizeof h);
    if (!table.empty()) std::memcpy(info.data() + sizeof h, table.data(), table.size() * sizeof(RGBQUAD));
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    pitch = ((width * bits + 31) / 32) * 4;
  }
  ~DibDC() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::uint8_t* Row(int y) const { return static_cast<std::uint8_t*>(bits_) + y * pitch; }
  std::uint32_t At32(int x, int y) const {
    std::uint32_t v;
    std::memcpy(&v, Row(y) + 4 * x, 4);
    return v & 0xFFFFFF;
  }
  std::uint16_t At16(int x, int y) const {
    std::uint16_t v;
    std::memcpy(&v, Row(y) + 2 * x, 2);
    return v;
  }
  void Set16(int x, int y, std::uint16_t v) { std::memcpy(Row(y) + 2 * x, &v, 2); }
  void Set32(int x, int y, std::uint32_t v) { std::memcpy(Row(y) + 4 * x, &v, 4); }
  // Every pixel of a 32-bit section.
  void Fill32(std::uint32_t v) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set32(x, y, v);
  }
  // The colour GetPixel reads, as a pixel of a window's picture (0x00RRGGBB).
  std::uint32_t Colour(int x, int y) const {
    const COLORREF c = GetPixel(dc, x, y);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }

  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits_ = nullptr;
  int pitch = 0;
};

// A shown top-level window of the given client size on the default window
// procedure, its first messages handled; it goes with its class.
struct ShownWindow {
  ShownWindow(const char* className, int width, int height) : className(className) {
    hwnd = TestSupport::PlainWindow(className, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  ~ShownWindow() {
    DestroyWindow(hwnd);
    UnregisterClassA(className, nullptr);
  }
  const char* className;
  HWND hwnd = nullptr;
};

class Gdi : public ::testing::Test {
 protected:
  void SetUp() override { Platform::Test::ResetDisplay(); }
  void TearDown() override { Platform::Test::ResetDisplay(); }
};

TEST_F(Gdi, DibSectionRowsArePaddedToFourBytes) {
  struct Case {
    int width, bits, pitch;
  } cases[] = {{1, 8, 4}, {3, 24, 12}, {5, 1, 4}, {10, 16, 20}, {3, 4, 4}, {7, 32, 28}};
  // Palette depths get a black and white table; their second row is filled
  // with index 1 in every pixel.
  const std::vector<RGBQUAD> blackWhite = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{0xFF, 0xFF, 0xFF, 0}};
  for (const auto& c : cases) {
    DibDC d(c.width, 2, c.bits, c.bits <= 8 ? blackWhite : std::vector<RGBQUAD>{});
    ASSERT_NE(d.bitmap, nullptr) << c.bits;
    ASSERT_NE(d.bits_, nullptr);
    // The second row starts exactly one padded row in: writing there shows in row 1.
    DibDC out(1, 2, 32);
    const int fill = c.bits == 8 ? 0x01 : c.bits == 4 ? 0x11 : 0xFF;
    std::memset(d.bits_, 0, static_cast<size_t>(c.pitch) * 2);
    std::memset(static_cast<std::uint8_t*>(d.bits_) + c.pitch, fill, static_cast<size_t>(c.pitch));
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 1, 2, d.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(out.At32(0, 0), 0u) << c.bits;
    EXPECT_EQ(out.At32(0, 1), 0xFFFFFFu) << c.bits;
  }
}

TEST_F(Gdi, SixteenBitPixelsAreFiveFiveFive) {
  DibDC src(2, 1, 16), dst(2, 1, 32);
  src.Set16(0, 0, 0x7C00);  // red
  src.Set16(1, 0, 0x03E0);  // green in 5-5-5 (in 5-6-5 it would be dark green and blue)
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At32(0, 0), 0xFF0000u);
  EXPECT_EQ(dst.At32(1, 0), 0x00FF00u);
  // And back: 32 -> 16 keeps the top five bits of each channel.
  dst.Set32(0, 0, 0x123456);
  ASSERT_TRUE(BitBlt(src.dc, 0, 0, 1, 1, dst.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(src.At16(0, 0), ((0x12 >> 3) << 10) | ((0x34 >> 3) << 5) | (0x56 >> 3));
}

TEST_F(Gdi, BottomUpSectionsKeepTheirLastRowFirstInMemory) {
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 1, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(info.data(), &h, sizeof h);
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr,
                                0);
  ASSERT_NE(bm, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  static_cast<std::uint32_t*>(bits)[0] = 0xABCDEF;  // bottom row in memory order
  DibDC out(1, 2, 32);
  BitBlt(out.dc, 0, 0, 1, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At32(0, 0), 0u);
  EXPECT_EQ(out.At32(0, 1), 0xABCDEFu);
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

TEST_F(Gdi, StretchBltPicksTheNearestSourcePixel) {
  DibDC src(2, 2, 32), dst(4, 4, 32);
  src.Set32(0, 0, 0x111111);
  src.Set32(1, 0, 0x222222);
  src.Set32(0, 1, 0x333333);
  src.Set32(1, 1, 0x444444);
  EXPECT_EQ(SetStretchBltMode(dst.dc, COLORONCOLOR), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY));
  const std::uint32_t expected[4][4] = {{0x111111, 0x111111, 0x222222, 0x222222},
                                        {0x111111, 0x111111, 0x222222, 0x222222},
                                        {0x333333, 0x333333, 0x444444, 0x444444},
                                        {0x333333, 0x333333, 0x444444, 0x444444}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At32(x, y), expected[y][x]) << x << "," << y;
  // Shrinking to half keeps every second pixel.
  DibDC small(1, 1, 32);
  ASSERT_TRUE(StretchBlt(small.dc, 0, 0, 1, 1, dst.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_EQ(small.At32(0, 0), 0x111111u);
}

TEST_F(Gdi, StretchedRowsOfEachDepthShowTheSourcePixels) {
  // Each destination pixel shows the colour GetPixel reads at its source
  // pixel; columns outside the source (-1) keep what they held. Rows are
  // dy * 2 / 5 in every case.
  struct Blit {
    int x, w, sx, sw;
    int columns[6];
  } blits[] = {
      {-1, 7, -1, 4, {-1, 0, 0, 1, 1, 2}},  // starts left of the source
      {0, 6, 1, 4, {1, 1, 2, -1, -1, -1}},  // runs past its right edge
      {0, 6, 0, 3, {0, 0, 1, 1, 2, 2}},     // every column from the source
  };
  const int rows[5] = {0, 0, 0, 1, 1};
  std::vector<RGBQUAD> table;
  for (int i = 0; i < 4; ++i) table.push_back(RGBQUAD{static_cast<BYTE>(40 * i), static_cast<BYTE>(200 - i), 7, 0});
  for (int bits : {8, 16, 24, 32}) {
    DibDC src(3, 2, bits, bits == 8 ? table : std::vector<RGBQUAD>{});
    for (int i = 0; i < src.pitch * 2; ++i) src.Row(0)[i] = static_cast<std::uint8_t>(bits == 8 ? i % 5 : i * 37 + 11);
    auto colour = [&](int x, int y) {
      const COLORREF c = GetPixel(src.dc, x, y);
      return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    };
    for (const auto& b : blits) {
      DibDC dst(6, 5, 32);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) dst.Set32(x, y, 0xABCDEF);
      ASSERT_TRUE(StretchBlt(dst.dc, b.x, 0, b.w, 5, src.dc, b.sx, 0, b.sw, 2, SRCCOPY));
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
          EXPECT_EQ(dst.At32(x, y), b.columns[x] < 0 ? 0xABCDEFu : colour(b.columns[x], rows[y]))
              << bits << " bits, source x " << b.sx << ": " << x << "," << y;
    }
  }
}

TEST_F(Gdi, AtTwiceTheSourceWidthEachSourcePixelShowsTwice) {
  // Rows long enough for the wide loops, with the destination starting
  // halfway through a pair, cut at its right edge, ending on a single
  // column, and running past the source (where columns keep what they held).
  struct Blit {
    int x, sx, sw;
  } blits[] = {{0, 0, 37}, {-3, 0, 37}, {-4, 2, 30}, {5, 0, 37}, {-1, 3, 33}, {0, 20, 37}};
  std::vector<RGBQUAD> table;
  for (int i = 0; i < 256; ++i)
    table.push_back(RGBQUAD{static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0});
  for (int bits : {8, 16, 24, 32}) {
    DibDC src(37, 3, bits, bits == 8 ? table : std::vector<RGBQUAD>{});
    for (int i = 0; i < src.pitch * 3; ++i) src.Row(0)[i] = static_cast<std::uint8_t>(i * 151 + 7);
    for (const auto& b : blits) {
      DibDC dst(74, 6, 32);
      dst.Fill32(0xABCDEF);
      ASSERT_TRUE(StretchBlt(dst.dc, b.x, 0, 2 * b.sw, 6, src.dc, b.sx, 0, b.sw, 3, SRCCOPY));
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 74; ++x) {
          const int column = b.sx + (x - b.x) / 2;
          const bool shown = x >= b.x && x < b.x + 2 * b.sw && column < 37;
          ASSERT_EQ(dst.At32(x, y), shown ? src.Colour(column, y / 2) : 0xABCDEFu)
              << bits << " bits, blit at " << b.x << " from " << b.sx << ": " << x << "," << y;
        }
    }
  }
}

TEST_F(Gdi, BitBltCopiesARegionAndClipsAtTheEdges) {
  DibDC src(4, 4, 32), dst(4, 4, 32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.Set32(x, y, static_cast<std::uint32_t>(0x100 * y + x + 1));
  ASSERT_TRUE(BitBlt(dst.dc, 2, 3, 5, 5, src.dc, 1, 2, SRCCOPY));
  EXPECT_EQ(dst.At32(2, 3), 0x202u);
  EXPECT_EQ(dst.At32(3, 3), 0x203u);
  EXPECT_EQ(dst.At32(1, 3), 0u);
  EXPECT_EQ(dst.At32(2, 2), 0u);
  // A negative destination is cut off and the rest still lines up.
  ASSERT_TRUE(BitBlt(dst.dc, -1, -1, 2, 2, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At32(0, 0), 0x102u);
  EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0x00EE0086));  // unsupported operation
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
  EXPECT_EQ(dst.At32(0, 0), 0xFFFFFFu);
}

TEST_F(Gdi, ColourTablesOfIndexedSections) {
  DibDC src(4, 1, 8, {RGBQUAD{0, 0, 0xFF, 0}, RGBQUAD{0xFF, 0, 0, 0}}), dst(4, 1, 32);
  src.Row(0)[0] = 0;
  src.Row(0)[1] = 1;
  src.Row(0)[2] = 2;  // not in the given table: black
  src.Row(0)[3] = 1;
  BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At32(0, 0), 0xFF0000u);
  EXPECT_EQ(dst.At32(1, 0), 0x0000FFu);
  EXPECT_EQ(dst.At32(2, 0), 0u);

  const RGBQUAD green[2] = {{0, 0xFF, 0, 0}, {0x10, 0x20, 0x30, 0}};
  EXPECT_EQ(SetDIBColorTable(src.dc, 1, 2, green), 2u);
  EXPECT_EQ(SetDIBColorTable(src.dc, 255, 2, green), 1u);  // cut at the end of the table
  EXPECT_EQ(SetDIBColorTable(src.dc, 256, 1, green), 0u);
  BitBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At32(1, 0), 0x00FF00u);
  EXPECT_EQ(dst.At32(2, 0), 0x302010u);

  DibDC rgb(1, 1, 24);
  EXPECT_EQ(SetDIBColorTable(rgb.dc, 0, 1, green), 0u);
}

TEST_F(Gdi, PaletteColoursResolveThroughTheSelectedPalette) {
  std::vector<std::uint8_t> lp(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(lp.data());
  log->palVersion = 0x300;
  log->palNumEntries = 2;
  log->palPalEntry[0] = {0x10, 0x20, 0x30, 0};
  log->palPalEntry[1] = {0xAA, 0xBB, 0xCC, PC_NOCOLLAPSE};
  HPALETTE pal = CreatePalette(log);
  ASSERT_NE(pal, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HPALETTE old = SelectPalette(dc, pal, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));

  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(WORD), 0);
  BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 2, -1, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(info.data(), &h, sizeof h);
  auto* indices = reinterpret_cast<WORD*>(info.data() + sizeof h);
  indices[0] = 1;
  indices[1] = 0;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_PAL_COLORS, &bits, nullptr,
                                0);
  ASSERT_NE(bm, nullptr);
  HGDIOBJ prev = SelectObject(dc, bm);
  static_cast<std::uint8_t*>(bits)[0] = 0;
  static_cast<std::uint8_t*>(bits)[1] = 1;
  DibDC out(2, 1, 32);
  BitBlt(out.dc, 0, 0, 2, 1, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(out.At32(0, 0), 0xAABBCCu);
  EXPECT_EQ(out.At32(1, 0), 0x102030u);
  SelectObject(dc, prev);
  SelectPalette(dc, old, FALSE);
  DeleteObject(bm);
  DeleteObject(pal);
  DeleteDC(dc);
}

TEST_F(Gdi, ObjectsAndHandles) {
  DibDC a(1, 1, 32);
  HDC other = CreateCompatibleDC(a.dc);
  // A bitmap lives in one DC at a time and cannot be deleted while selected.
  EXPECT_EQ(SelectObject(other, a.bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(a.bitmap));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(99), nullptr);
  HGDIOBJ oldBrush = SelectObject(other, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(oldBrush, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteDC(other));
  // A handle is never handed out again once it is gone.
  EXPECT_FALSE(DeleteDC(other));
  EXPECT_EQ(SetBkMode(other, OPAQUE), 0);
  HDC next = CreateCompatibleDC(nullptr);
  EXPECT_NE(next, other);
  DeleteDC(next);
  EXPECT_EQ(CreateCompatibleDC(other), nullptr);
}

TEST_F(Gdi, FillRectLeavesRightAndBottomEdges) {
  DibDC d(4, 4, 32);
  RECT r{1, 1, 3, 3};
  EXPECT_EQ(FillRect(d.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
  EXPECT_EQ(d.At32(1, 1), 0xFFFFFFu);
  EXPECT_EQ(d.At32(2, 2), 0xFFFFFFu);
  EXPECT_EQ(d.At32(3, 3), 0u);
  EXPECT_EQ(d.At32(0, 0), 0u);
  RECT all{-5, -5, 50, 50};
  EXPECT_EQ(FillRect(d.dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))), 1);
  EXPECT_EQ(d.At32(3, 3), 0x808080u);
  EXPECT_EQ(FillRect(d.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 1);
  EXPECT_EQ(d.At32(3, 3), 0x808080u);
  EXPECT_EQ(FillRect(d.dc, &all, nullptr), 0);
}

TEST_F(Gdi, TrueColourAndPaletteDisplays) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  PALETTEENTRY entries[256] = {};
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 0u);

  Platform::Display::Current().desktopDepth = 8;
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), 20);
  EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, entries), 256u);
  EXPECT_EQ(entries[1].peRed, 0x80);
  EXPECT_EQ(entries[255].peRed, 0xFF);
  EXPECT_EQ(entries[255].peBlue, 0xFF);
  EXPECT_EQ(GetSystemPaletteEntries(screen, 250, 10, entries), 6u);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(Gdi, WindowDCsDrawIntoTheWindowPicture) {
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7001)), nullptr);  // no such window
  HWND window = TestSupport::PlainWindow("GdiTestWindow", "", WS_POPUP, 0, 0, 8, 4);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  DibDC page(4, 2, 16);
  page.Set16(0, 0, 0x7C00);
  page.Set16(3, 1, 0x001F);
  const auto before = Platform::Display::FindWindowSurface(window)->version;
  SetStretchBltMode(dc, COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 4, page.dc, 0, 0, 4, 2, SRCCOPY));
  const auto* surface = Platform::Display::FindWindowSurface(window);
  EXPECT_GT(surface->version, before);
  EXPECT_EQ(surface->pixels[0], 0xFF0000u);
  EXPECT_EQ(surface->pixels[1 * 8 + 1], 0xFF0000u);
  EXPECT_EQ(surface->pixels[3 * 8 + 7], 0x0000FFu);
  EXPECT_EQ(surface->pixels[2], 0u);
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), nullptr);
  DestroyWindow(window);
  EXPECT_EQ(Platform::Display::FindWindowSurface(window), nullptr);
}

// However many drawing calls make a frame in a window's DC, the host gets
// the picture once: at the next pump of messages, when the paint ends, or
// when UpdateWindow brings the window up to date.
TEST_F(Gdi, AWindowPictureGoesToTheHostOncePerFrame) {
  HWND window = TestSupport::PlainWindow("GdiTestPresents", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 32);
  ASSERT_NE(window, nullptr);
  auto presents = [&] { return Platform::Display::FindWindowSurface(window)->presents; };
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  const auto start = presents();

  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(TextOutA(dc, 0, i, "frame", 5));
  ReleaseDC(window, dc);
  EXPECT_EQ(presents(), start);
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(presents(), start + 1);
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(presents(), start + 1) << "nothing was drawn since";

  ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
  PAINTSTRUCT ps;
  HDC paint = BeginPaint(window, &ps);
  ASSERT_NE(paint, nullptr);
  for (int i = 0; i < 5; ++i) {
    const RECT cell{8 * i, 0, 8 * i + 8, 8};
    ASSERT_TRUE(FillRect(paint, &cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  }
  EXPECT_EQ(presents(), start + 1);
  EndPaint(window, &ps);
  EXPECT_EQ(presents(), start + 2);
  EXPECT_EQ(Platform::Display::FindWindowSurface(window)->pixels[4 * 64 + 39], 0xFFFFFFu);

  dc = GetDC(window);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(TextOutA(dc, 0, i, "splash", 6));
  ReleaseDC(window, dc);
  EXPECT_EQ(presents(), start + 2);
  ASSERT_TRUE(UpdateWindow(window));
  EXPECT_EQ(presents(), start + 3);
  DestroyWindow(window);
  UnregisterClassA("GdiTestPresents", nullptr);
}

// A copy into a window's picture made as the one before writes only the rows
// whose source rows changed, and the host gets those rows alone; a copy the
// record cannot follow (made another way, or over a picture drawn into since)
// writes every row it covers. Whatever it skips, the picture shows the source.
TEST_F(Gdi, ACopyIntoAWindowChangesTheRowsWhoseSourceChanged) {
  const ShownWindow shown("GdiTestCopies", 8, 6);
  HWND window = shown.hwnd;
  ASSERT_NE(window, nullptr);
  MSG msg;
  DibDC src(4, 3, 16), twin(4, 3, 16);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) src.Set16(x, y, static_cast<std::uint16_t>(0x1234 + 0x0421 * (x + 4 * y)));
  std::memcpy(twin.Row(0), src.Row(0), static_cast<size_t>(src.pitch) * 3);
  HDC dc = GetDC(window);
  // What the picture should hold: each step's copy drawn over the last.
  std::vector<std::uint32_t> expected(8 * 6, 0);
  auto stretched = [&](HDC from) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) expected[static_cast<size_t>(y * 8 + x)] = src.Colour(x / 2, y / 2);
    return StretchBlt(dc, 0, 0, 8, 6, from, 0, 0, 4, 3, SRCCOPY);
  };
  auto plain = [&](HDC from) {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) expected[static_cast<size_t>(y * 8 + x)] = src.Colour(x, y);
    return BitBlt(dc, 0, 0, 4, 3, from, 0, 0, SRCCOPY);
  };
  struct Step {
    const char* what;
    std::function<bool()> draw;
    std::vector<std::pair<int, int>> rows;  // given to the host; none: no present
  } steps[] = {
      {"the first copy", [&] { return stretched(src.dc); }, {{0, 6}}},
      {"the same copy again", [&] { return stretched(src.dc); }, {}},
      {"a source pixel changed",
       [&] {
         src.Set16(2, 1, 0x7FFF);
         return stretched(src.dc);
       },
       {{2, 4}}},
      {"another source with the same pixels",
       [&] {
         std::memcpy(twin.Row(0), src.Row(0), static_cast<size_t>(src.pitch) * 3);
         return stretched(twin.dc);
       },
       {}},
      {"the picture drawn into since",
       [&] {
         const RECT band{0, 4, 8, 5};
         FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
         return stretched(src.dc);
       },
       {{0, 6}}},
      {"a copy made another way", [&] { return plain(src.dc); }, {{0, 3}}},
      {"the first way again", [&] { return stretched(src.dc); }, {{0, 6}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const auto before = Platform::Test::HostPictures();
    ASSERT_TRUE(step.draw());
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const auto after = Platform::Test::HostPictures();
    EXPECT_EQ(Platform::Display::FindWindowSurface(window)->pixels, expected);
    EXPECT_EQ(Platform::Test::HostShows(window), expected) << "what the display shows";
    if (step.rows.empty()) {
      EXPECT_EQ(after.size(), before.size());
      continue;
    }
    ASSERT_EQ(after.size(), before.size() + 1);
    std::vector<std::pair<int, int>> rows;
    for (const auto& r : after.back().rows) rows.emplace_back(r.top, r.bottom);
    EXPECT_EQ(rows, step.rows);
  }
  ReleaseDC(window, dc);
}

// Pages of each depth copied into a window frame after frame, plainly (from
// their first column or from further in) or doubled, their rows changed in
// part or whole, or not at all, and an indexed page's colours changed: the
// picture shows every source pixel where the copy puts it, and the host is
// given the rows whose source rows changed since the copy before (all of
// them after new colours).
TEST_F(Gdi, CopiesOfChangingPagesShowEveryPixelAndGiveTheHostTheRowsThatChanged) {
  constexpr int kWidth = 75, kHeight = 20;  // rows of whole blocks and bytes left over
  std::uint32_t seed = 777;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  std::vector<RGBQUAD> table(256);
  for (int i = 0; i < 256; ++i)
    table[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i * 5), static_cast<BYTE>(255 - i),
                                            0};
  const struct Copy {
    const char* what;
    int x, width, sx, scale;  // into the window at x, width source columns from sx, shown scale times
    int y = 0, sy = 0;        // kHeight rows from source row sy, into the window at y
  } copies[] = {{"plain", 0, kWidth, 0, 1},
                {"from further in", 3, kWidth - 7, 5, 1},
                {"doubled", 0, kWidth, 0, 2},
                // Its first rows above the window, its last ones below the page.
                {"from further down", 0, kWidth, 0, 1, -2, 3}};
  MSG msg;
  for (const int bits : {8, 16, 24, 32})
    for (const Copy& copy : copies) {
      SCOPED_TRACE(std::string(copy.what) + ", " + std::to_string(bits) + " bits");
      const int windowWidth = 2 * kWidth, windowHeight = 2 * kHeight;
      const ShownWindow shown("GdiTestChangingPages", windowWidth, windowHeight);
      HWND window = shown.hwnd;
      ASSERT_NE(window, nullptr);
      DibDC page(kWidth, kHeight, bits, bits == 8 ? table : std::vector<RGBQUAD>{});
      const int rowBytes = kWidth * bits / 8;
      for (int y = 0; y < kHeight; ++y)
        for (int i = 0; i < rowBytes; ++i) page.Row(y)[i] = static_cast<std::uint8_t>(next(256));
      std::vector<std::uint8_t> copied;  // the page's rows as the copy before read them
      HDC dc = GetDC(window);
      for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        bool newColours = frame == 0;
        switch (next(5)) {
          case 0: break;  // the same page again
          case 1:         // a byte of a few rows
            for (int i = 1 + next(3); i > 0; --i) page.Row(next(kHeight))[next(rowBytes)] ^= 0x42;
            break;
          case 2:  // every row from a place in it on
            for (int y = 0, from = next(rowBytes); y < kHeight; ++y)
              for (int i = from; i < rowBytes; ++i) page.Row(y)[i] += 3;
            break;
          case 3:  // a band of whole rows
            for (int y = next(kHeight), end = std::min(kHeight, y + 1 + next(5)); y < end; ++y)
              for (int i = 0; i < rowBytes; ++i) page.Row(y)[i] ^= 0x81;
            break;
          default:  // a colour of the table (an indexed page only)
            if (bits == 8) {
              const RGBQUAD colour{static_cast<BYTE>(next(256)), 1, 2, 0};
              SetDIBColorTable(page.dc, static_cast<UINT>(next(256)), 1, &colour);
              newColours = true;
            }
            break;
        }
        const std::uint64_t presents = Platform::Display::FindWindowSurface(window)->presents;
        ASSERT_TRUE(StretchBlt(dc, copy.x, copy.y, copy.width * copy.scale, kHeight * copy.scale, page.dc, copy.sx,
                               copy.sy, copy.width, kHeight, SRCCOPY));
        // The window's rows [top, bottom) that show source row y.
        auto shownAt = [&](int y) {
          const int top = copy.y + (y - copy.sy) * copy.scale;
          return std::pair{std::max(top, 0), std::min(top + copy.scale, windowHeight)};
        };
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        // The window's first picture goes whole.
        std::vector<std::pair<int, int>> expected;
        if (frame == 0) expected.emplace_back(0, windowHeight);
        for (int y = 0; y < kHeight; ++y) {
          const size_t at = static_cast<size_t>(y * rowBytes + copy.sx * bits / 8);
          const bool changed = newColours || std::memcmp(page.Row(y) + copy.sx * bits / 8, copied.data() + at,
                                                         static_cast<size_t>(copy.width * bits / 8)) != 0;
          const auto [top, bottom] = shownAt(y);
          if (!changed || frame == 0 || y < copy.sy || top >= bottom) continue;
          if (!expected.empty() && expected.back().second == top)
            expected.back().second = bottom;
          else
            expected.emplace_back(top, bottom);
        }
        copied.clear();
        for (int y = 0; y < kHeight; ++y) copied.insert(copied.end(), page.Row(y), page.Row(y) + rowBytes);
        std::vector<std::pair<int, int>> given;
        if (Platform::Display::FindWindowSurface(window)->presents > presents) {
          const auto pictures = Platform::Test::HostPictures();
          for (const auto& r : pictures.back().rows) given.emplace_back(r.top, r.bottom);
        }
        EXPECT_EQ(given, expected);
        // (A plain copy of 32-bit rows brings their top bytes along.)
        const std::vector<std::uint32_t>& picture = Platform::Display::FindWindowSurface(window)->pixels;
        for (int y = copy.sy; y < kHeight; ++y)
          for (int row = shownAt(y).first; row < shownAt(y).second; ++row)
            for (int x = 0; x < copy.width * copy.scale; ++x)
              ASSERT_EQ(picture[static_cast<size_t>(row * windowWidth + copy.x + x)] & 0xFFFFFF,
                        page.Colour(copy.sx + x / copy.scale, y))
                  << x << "," << row;
        ASSERT_EQ(Platform::Test::HostShows(window), picture);
      }
      ReleaseDC(window, dc);
    }
}

// However a window's picture is drawn, copied into whole or in part, from
// sources that change or stay, the display, which is given only the rows
// that changed, shows the picture as it is after each frame.
TEST_F(Gdi, TheDisplayShowsTheWindowsPictureAfterEveryFrame) {
  constexpr int kWidth = 40, kHeight = 30;
  const ShownWindow shown("GdiTestShown", kWidth, kHeight);
  HWND window = shown.hwnd;
  ASSERT_NE(window, nullptr);
  MSG msg;
  std::vector<RGBQUAD> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
  DibDC page(20, 15, 16), indexed(20, 15, 8, palette);
  std::uint32_t seed = 12345;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  HDC dc = GetDC(window);
  const std::function<void()> draws[] = {
      // The page doubled over the whole window, as the frame shows it; a few
      // of its rows changed first, or none.
      [&] {
        for (int i = next(3); i > 0; --i) page.Set16(next(20), next(15), static_cast<std::uint16_t>(next(0x8000)));
        StretchBlt(dc, 0, 0, kWidth, kHeight, page.dc, 0, 0, 20, 15, SRCCOPY);
      },
      // The indexed page doubled, a colour of its table changed first, or none.
      [&] {
        if (next(2) == 0) {
          const RGBQUAD colour{static_cast<BYTE>(next(256)), 0, static_cast<BYTE>(next(256)), 0};
          SetDIBColorTable(indexed.dc, static_cast<UINT>(next(256)), 1, &colour);
        }
        indexed.Row(next(15))[next(20)] = static_cast<std::uint8_t>(next(256));
        StretchBlt(dc, 0, 0, kWidth, kHeight, indexed.dc, 0, 0, 20, 15, SRCCOPY);
      },
      // A piece of the page copied anywhere, partly outside the window.
      [&] {
        BitBlt(dc, next(kWidth + 10) - 10, next(kHeight + 10) - 10, 1 + next(20), 1 + next(15), page.dc, next(10),
               next(8), SRCCOPY);
      },
      [&] {
        const RECT box{next(kWidth), next(kHeight) - 5, next(kWidth) + 10, next(kHeight) + 5};
        FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(next(2) == 0 ? WHITE_BRUSH : GRAY_BRUSH)));
      },
      [&] { SetPixel(dc, next(kWidth), next(kHeight), RGB(next(256), 40, 200)); },
      [&] { TextOutA(dc, next(kWidth) - 8, next(kHeight) - 6, "frame", 5); },
      [&] {
        BitBlt(dc, next(kWidth), next(kHeight), next(12), next(12), nullptr, 0, 0,
               next(2) == 0 ? BLACKNESS : WHITENESS);
      },
      // Nothing drawn.
      [] {},
  };
  constexpr int kDraws = sizeof draws / sizeof draws[0];
  draws[0]();  // the first frame, given whole
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  for (int frame = 0; frame < 300; ++frame) {
    SCOPED_TRACE(frame);
    // A frame of a few drawing calls, shown with the next pump.
    for (int i = 1 + next(3); i > 0; --i) draws[next(kDraws)]();
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    ASSERT_EQ(Platform::Test::HostShows(window), Platform::Display::FindWindowSurface(window)->pixels);
  }
  ReleaseDC(window, dc);
}

// A window resized gives the host its next picture whole, however few rows
// the drawing since changed: the host has no picture of that size to change.
TEST_F(Gdi, AResizedWindowGivesTheHostItsNextPictureWhole) {
  const ShownWindow shown("GdiTestResized", 8, 6);
  HWND window = shown.hwnd;
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  const RECT row{0, 2, 8, 3};
  MSG msg;
  for (const int height : {7, 4}) {
    SCOPED_TRACE(height);
    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 8, height, SWP_NOMOVE | SWP_NOZORDER));
    FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The paint the resize asked for, then the frame.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const auto pictures = Platform::Test::HostPictures();
    ASSERT_FALSE(pictures.empty());
    ASSERT_EQ(pictures.back().height, height);
    ASSERT_EQ(pictures.back().rows.size(), 1u);
    EXPECT_EQ(pictures.back().rows[0].top, 0);
    EXPECT_EQ(pictures.back().rows[0].bottom, height);
  }
  ReleaseDC(window, dc);
}

// A frame that shows nothing new is not presented: the layer waits instead
// for the display's next refresh (here every 16 ms) or, when it was told
// when the program's work is due, until then, past the refreshes before it
// (but no longer than a tenth of a second), and only for the frame after it
// was told so. A frame that is presented waits for the work due alone; on a
// display without a refresh no frame waits.
TEST_F(Gdi, AFrameThatShowsNothingNewWaitsForTheRefreshOrTheWorkDue) {
  const ShownWindow shown("GdiTestWaits", 8, 6);
  HWND window = shown.hwnd;
  ASSERT_NE(window, nullptr);
  MSG msg;
  DibDC src(4, 3, 16);
  HDC dc = GetDC(window);
  // The first copy changes the picture; the same copy again does not.
  ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3, SRCCOPY));
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  constexpr int kNone = -1;
  const struct Case {
    const char* what;
    std::uint64_t refreshNs;
    int dueMs;          // WakeForWorkAt this many ms from the start (kNone: not told)
    bool changes;       // the frame changes a row
    int waitedUntilMs;  // where the clock is after the frame, from the start
  } cases[] = {
      {"nothing due", 16000000, kNone, false, 16},
      {"work due before the refresh", 16000000, 9, false, 9},
      {"work due after the refresh", 16000000, 30, false, 30},
      {"work due after the longest wait", 16000000, 250, false, 100},
      {"work due already", 16000000, -2, false, 0},
      {"work due, a frame that is presented", 16000000, 9, true, 9},
      {"nothing due, a frame that is presented", 16000000, kNone, true, 0},
      {"no refresh", 0, 9, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform::VirtualClock::SetRefreshPeriod(c.refreshNs);
    // Each case starts at a refresh.
    const std::uint64_t start = (Platform::VirtualClock::UptimeNanoseconds() / 16000000 + 1) * 16000000;
    Platform::VirtualClock::SetUptimeNanoseconds(start);
    if (c.changes) src.Set16(0, 1, static_cast<std::uint16_t>(src.At16(0, 1) + 1));
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3, SRCCOPY));
    const auto presents = Platform::Test::HostPictures().size();
    if (c.dueMs != kNone) Platform::Windows::WakeForWorkAt(GetTickCount() + static_cast<DWORD>(c.dueMs));
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(Platform::Test::HostPictures().size(), presents + (c.changes ? 1 : 0));
    EXPECT_EQ(Platform::VirtualClock::UptimeNanoseconds() - start,
              static_cast<std::uint64_t>(c.waitedUntilMs) * 1000000);
    // What the frame was told holds for its own wait only: the next frame
    // that shows nothing new waits for the refresh.
    if (c.changes) continue;
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3, SRCCOPY));
    const std::uint64_t before = Platform::VirtualClock::UptimeNanoseconds();
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const std::uint64_t after = Platform::VirtualClock::UptimeNanoseconds();
    if (c.refreshNs == 0)
      EXPECT_EQ(after, before);
    else
      EXPECT_EQ(after, (before / c.refreshNs + 1) * c.refreshNs);
  }
  ReleaseDC(window, dc);
}

// A copy repeated from a source known unchanged is left out only when the
// window still shows the last copy into it and that copy was made the same
// way from the same bitmap; the window then counts as drawn, with nothing new.
TEST_F(Gdi, ACopyOfAnUnchangedSourceIsLeftOutOnlyWhenTheWindowShowsItsLastCopy) {
  std::vector<RGBQUAD> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), 9, static_cast<BYTE>(255 - i), 0};
  const struct Case {
    const char* what;
    int bits;
    std::function<void(HWND window, HDC dc, DibDC& src, DibDC& other)> between;
    bool repeats;
  } cases[] = {
      {"nothing in between", 16, [](HWND, HDC, DibDC&, DibDC&) {}, true},
      {"an indexed source, nothing in between", 8, [](HWND, HDC, DibDC&, DibDC&) {}, true},
      {"a true-colour source, nothing in between", 32, [](HWND, HDC, DibDC&, DibDC&) {}, true},
      {"the source copied again the same way", 16,
       [](HWND, HDC dc, DibDC& src, DibDC&) { StretchBlt(dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3, SRCCOPY); }, true},
      {"drawn on the window", 16,
       [](HWND, HDC dc, DibDC&, DibDC&) {
         const RECT box{0, 0, 2, 2};
         FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
       },
       false},
      {"another bitmap copied the same way", 16,
       [](HWND, HDC dc, DibDC&, DibDC& other) { StretchBlt(dc, 0, 0, 8, 6, other.dc, 0, 0, 4, 3, SRCCOPY); }, false},
      {"the source copied another way", 16,
       [](HWND, HDC dc, DibDC& src, DibDC&) { BitBlt(dc, 1, 1, 4, 3, src.dc, 0, 0, SRCCOPY); }, false},
      {"the window resized", 16,
       [](HWND window, HDC, DibDC&, DibDC&) { SetWindowPos(window, nullptr, 0, 0, 8, 7, SWP_NOMOVE | SWP_NOZORDER); },
       false},
      {"a colour of the indexed source changed", 8,
       [](HWND, HDC, DibDC& src, DibDC&) {
         const RGBQUAD colour{1, 2, 3, 0};
         SetDIBColorTable(src.dc, 0, 1, &colour);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ShownWindow shown("GdiTestRepeats", 8, 6);
    HWND window = shown.hwnd;
    ASSERT_NE(window, nullptr);
    const std::vector<RGBQUAD> table = c.bits == 8 ? palette : std::vector<RGBQUAD>{};
    DibDC src(4, 3, c.bits, table), other(4, 3, c.bits, table), never(4, 3, c.bits, table);
    for (int y = 0; y < 3; ++y)
      for (int i = 0; i < 4 * c.bits / 8; ++i) src.Row(y)[i] = static_cast<std::uint8_t>(17 * y + 5 * i + 1);
    MSG msg;
    HDC dc = GetDC(window);
    // Nothing was copied into the window yet.
    EXPECT_FALSE(Platform::Windows::RepeatUnchangedCopy(dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3));
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3, SRCCOPY));
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    c.between(window, dc, src, other);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    const Platform::Display::Surface* surface = Platform::Display::FindWindowSurface(window);
    const std::vector<std::uint32_t> before = surface->pixels;
    const std::uint64_t presents = surface->presents;
    EXPECT_EQ(Platform::Windows::RepeatUnchangedCopy(dc, 0, 0, 8, 6, src.dc, 0, 0, 4, 3), c.repeats ? TRUE : FALSE);
    if (c.repeats) {
      EXPECT_TRUE(surface->due);
      EXPECT_EQ(surface->pixels, before);
      PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
      EXPECT_EQ(surface->presents, presents);
      EXPECT_FALSE(surface->due);
    }
    // Asked another way, from another bitmap or from a window, it never is.
    EXPECT_FALSE(Platform::Windows::RepeatUnchangedCopy(dc, 0, 0, 4, 3, src.dc, 0, 0, 4, 3));
    EXPECT_FALSE(Platform::Windows::RepeatUnchangedCopy(dc, 0, 0, 8, 6, never.dc, 0, 0, 4, 3));
    EXPECT_FALSE(Platform::Windows::RepeatUnchangedCopy(dc, 0, 0, 8, 6, dc, 0, 0, 4, 3));
    EXPECT_FALSE(Platform::Windows::RepeatUnchangedCopy(src.dc, 0, 0, 4, 3, never.dc, 0, 0, 4, 3));
    ReleaseDC(window, dc);
  }
}

// Two windows drawn alike, but for the copies of a page into the first,
// which are left out whenever the page has not changed since it was last
// copied there and the layer agrees: after every frame both show the same
// picture, and the display shows the first's.
TEST_F(Gdi, CopiesLeftOutOfUnchangedSourcesShowWhatTheCopiesWouldHave) {
  constexpr int kWidth = 40, kHeight = 30;
  const ShownWindow first("GdiTestRepeatFirst", kWidth, kHeight), second("GdiTestRepeatSecond", kWidth, kHeight);
  ASSERT_NE(first.hwnd, nullptr);
  ASSERT_NE(second.hwnd, nullptr);
  std::vector<RGBQUAD> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(3 * i), 7, 0};
  // Two pages alike in all but their pixels, and an indexed one.
  DibDC page(20, 15, 16), twin(20, 15, 16), indexed(20, 15, 8, palette);
  std::uint32_t seed = 777;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  HDC dcs[2] = {GetDC(first.hwnd), GetDC(second.hwnd)};
  // Whether a source changed since it was last copied into the first window.
  bool pageChanged = true, twinChanged = true, indexedChanged = true;
  int left = 0;
  // The page, or the indexed page, doubled over the window: left out of the
  // first when it may be.
  auto whole = [&](DibDC& source, bool& changed) {
    if (changed || !Platform::Windows::RepeatUnchangedCopy(dcs[0], 0, 0, kWidth, kHeight, source.dc, 0, 0, 20, 15))
      StretchBlt(dcs[0], 0, 0, kWidth, kHeight, source.dc, 0, 0, 20, 15, SRCCOPY);
    else
      ++left;
    StretchBlt(dcs[1], 0, 0, kWidth, kHeight, source.dc, 0, 0, 20, 15, SRCCOPY);
    changed = false;
  };
  const std::function<void()> draws[] = {
      [&] {
        page.Set16(next(20), next(15), static_cast<std::uint16_t>(next(0x8000)));
        pageChanged = true;
      },
      [&] {
        twin.Set16(next(20), next(15), static_cast<std::uint16_t>(next(0x8000)));
        twinChanged = true;
      },
      [&] {
        indexed.Row(next(15))[next(20)] = static_cast<std::uint8_t>(next(256));
        indexedChanged = true;
      },
      [&] {
        const RGBQUAD colour{static_cast<BYTE>(next(256)), 0, static_cast<BYTE>(next(256)), 0};
        SetDIBColorTable(indexed.dc, static_cast<UINT>(next(256)), 1, &colour);
        indexedChanged = true;
      },
      [&] { whole(page, pageChanged); },
      [&] { whole(twin, twinChanged); },
      [&] { whole(indexed, indexedChanged); },
      // A piece of the page copied anywhere.
      [&] {
        const int x = next(kWidth + 10) - 10, y = next(kHeight + 10) - 10, w = 1 + next(20), h = 1 + next(15);
        const int sx = next(10), sy = next(8);
        for (HDC dc : dcs) BitBlt(dc, x, y, w, h, page.dc, sx, sy, SRCCOPY);
        pageChanged = false;
      },
      [&] {
        const RECT box{next(kWidth), next(kHeight) - 5, next(kWidth) + 10, next(kHeight) + 5};
        for (HDC dc : dcs) FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      },
      [&] {
        const int x = next(kWidth), y = next(kHeight);
        for (HDC dc : dcs) SetPixel(dc, x, y, RGB(200, 40, 9));
      },
      // The windows resized, and a pixel drawn (the host gets a window's
      // picture when it is drawn into).
      [&] {
        const int height = kHeight - next(3);
        for (HWND window : {first.hwnd, second.hwnd})
          SetWindowPos(window, nullptr, 0, 0, kWidth, height, SWP_NOMOVE | SWP_NOZORDER);
        for (HDC dc : dcs) SetPixel(dc, 0, 0, RGB(1, 2, 3));
      },
      [] {},
  };
  constexpr int kDraws = sizeof draws / sizeof draws[0];
  MSG msg;
  for (int frame = 0; frame < 400; ++frame) {
    SCOPED_TRACE(frame);
    for (int i = 1 + next(3); i > 0; --i) draws[next(kDraws)]();
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    const std::vector<std::uint32_t>& shown = Platform::Display::FindWindowSurface(first.hwnd)->pixels;
    ASSERT_EQ(shown, Platform::Display::FindWindowSurface(second.hwnd)->pixels);
    ASSERT_EQ(Platform::Test::HostShows(first.hwnd), shown);
  }
  EXPECT_GT(left, 10);  // (26 with this seed)
  ReleaseDC(first.hwnd, dcs[0]);
  ReleaseDC(second.hwnd, dcs[1]);
}

TEST_F(Gdi, ScrollPositionsArePerWindowAndBar) {
  HWND window = reinterpret_cast<HWND>(0x7002);
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 0);
  EXPECT_EQ(SetScrollPos(window, SB_VERT, 20, FALSE), 0);
  EXPECT_EQ(GetScrollPos(window, SB_VERT), 20);
  EXPECT_EQ(GetScrollPos(window, SB_HORZ), 0);
}

// Text.

struct TextPage {
  TextPage() : page(160, 40, 32) {}
  int Count(std::uint32_t colour) const {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) n += page.At32(x, y) == colour;
    return n;
  }
  // Leftmost and rightmost column holding anything but black.
  std::pair<int, int> Columns() const {
    int lo = 1000, hi = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x)
        if (page.At32(x, y)) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }
  DibDC page;
};

TEST_F(Gdi, TextIsDrawnInTheTextColourWithinItsExtent) {
  TextPage t;
  HFONT font = CreateFontA(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, 0, "Arial");
  ASSERT_NE(font, nullptr);
  HGDIOBJ old = SelectObject(t.page.dc, font);
  SetBkMode(t.page.dc, TRANSPARENT);
  SetTextColor(t.page.dc, RGB(255, 255, 255));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPointA(t.page.dc, "Hello", 5, &size));
  EXPECT_GT(size.cx, 20);
  EXPECT_LT(size.cx, 60);
  EXPECT_GE(size.cy, 12);
  EXPECT_LE(size.cy, 15);
  ASSERT_TRUE(TextOutA(t.page.dc, 10, 5, "Hello", 5));
  EXPECT_GT(t.Count(0xFFFFFF), 10);
  const auto [lo, hi] = t.Columns();
  EXPECT_GE(lo, 10);
  EXPECT_LT(hi, 10 + size.cx);

  // Opaque output fills the whole cell with the background colour.
  TextPage o;
  SelectObject(o.page.dc, font);
  SetBkMode(o.page.dc, OPAQUE);
  SetBkColor(o.page.dc, RGB(0, 0, 255));
  SetTextColor(o.page.dc, RGB(255, 0, 0));
  ASSERT_TRUE(TextOutA(o.page.dc, 0, 0, "Hello", 5));
  EXPECT_EQ(o.page.At32(0, 0), 0x0000FFu);
  EXPECT_EQ(o.page.At32(size.cx - 1, size.cy - 1), 0x0000FFu);
  EXPECT_EQ(o.page.At32(size.cx, 0), 0u);
  EXPECT_EQ(o.page.At32(0, size.cy), 0u);
  EXPECT_GT(o.Count(0xFF0000), 10);

  SelectObject(t.page.dc, old);
  SelectObject(o.page.dc, old);
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(Gdi, NarrowTextIsWindows1252) {
  // 0x80 is the euro sign; 0x81 has no character and shows the missing-glyph box;
  // 0xE9 is e acute as in Latin-1.
  auto draw = [](const char* text) {
    auto t = std::make_unique<TextPage>();
    SelectObject(t->page.dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(t->page.dc, TRANSPARENT);
    SetTextColor(t->page.dc, RGB(255, 255, 255));
    TextOutA(t->page.dc, 2, 2, text, 1);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 160; ++x) pixels.push_back(t->page.At32(x, y));
    return pixels;
  };
  const auto euro = draw("\x80"), none = draw("\x81"), eAcute = draw("\xE9"), e = draw("e");
  EXPECT_NE(euro, none);
  EXPECT_NE(eAcute, e);
  EXPECT_NE(eAcute, none);
  EXPECT_NE(std::count(euro.begin(), euro.end(), 0u), static_cast<long>(euro.size()));
}

TEST_F(Gdi, DrawTextCentresASingleLine) {
  TextPage t;
  SelectObject(t.page.dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(t.page.dc, TRANSPARENT);
  SetTextColor(t.page.dc, RGB(255, 255, 255));
  RECT r{0, 0, 160, 40};
  SIZE size{};
  GetTextExtentPointA(t.page.dc, "loading...", 10, &size);
  RECT calc = r;
  EXPECT_EQ(DrawTextA(t.page.dc, "loading...", 10, &calc, DT_SINGLELINE | DT_CALCRECT), size.cy);
  EXPECT_EQ(calc.right, size.cx);
  EXPECT_EQ(t.Count(0xFFFFFF), 0);  // measuring draws nothing
  EXPECT_GT(DrawTextA(t.page.dc, "loading...", 10, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER), 0);
  const auto [lo, hi] = t.Columns();
  EXPECT_NEAR((lo + hi) / 2, 80, 4);
  // The text lies around the middle row.
  int top = 40, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 160; ++x)
      if (t.page.At32(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_NEAR((top + bottom) / 2, 20, 4);
  // Two lines are twice as high as one.
  RECT two{0, 0, 160, 40};
  EXPECT_EQ(DrawTextA(t.page.dc, "a\nb", -1, &two, DT_CALCRECT), 2 * size.cy);
}

}  // namespace

#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

namespace {

TEST_F(Gdi, InjectedFailuresOfTheSectionAndTheSystemPalette) {
  Platform::Faults::Fail("CreateDIBSection", ERROR_NOT_ENOUGH_MEMORY);
  DibDC failed(4, 4, 16);
  EXPECT_EQ(failed.bitmap, nullptr);
  EXPECT_EQ(failed.bits_, nullptr);
  DibDC next(4, 4, 16);
  EXPECT_NE(next.bitmap, nullptr);

  Platform::Display::Current().desktopDepth = 8;
  HDC screen = GetDC(nullptr);
  PALETTEENTRY entries[10] = {};
  Platform::Faults::Fail("GetSystemPaletteEntries", ERROR_INVALID_FUNCTION);
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 10, entries), 0u);
  EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 10, entries), 10u);
  ReleaseDC(nullptr, screen);
  Platform::Faults::ClearAll();
}

}  // namespace
