#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/DirectXPage.h"
#include "Common/Grafik/GDIPage.h"
#include "game/GameData.h"
#include "platform/testing/Display.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/PlainWindow.h"

using Game::CTextScreen;
using GameTest::ScreenPage;

TEST(TextScreen, EveryColourShowsOnEveryPageDepth) {
  for (unsigned depth : {15u, 16u, 32u}) {
    ScreenPage screen(depth);
    for (int c = 0; c < 16; ++c) {
      Game::Screen().PutChar(c, 0, 219, static_cast<uint8_t>(c), 0);
      Game::Screen().PutChar(c, 1, 32, 0, static_cast<uint8_t>(c));
    }
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(screen.CellColour(c, 0), c) << "depth " << depth;
      EXPECT_EQ(screen.CellColour(c, 1), c) << "depth " << depth;
    }
  }
}

TEST(TextScreen, WhiteOnBlackKeepsTheFontsOwnPixels) {
  ScreenPage screen(16);
  Game::Screen().PutChar(2, 1, 'A', 15, 0);
  Vek::Graphic::Image* glyph = CTextScreen::GlyphCache::Instance().Find(CTextScreen::GlyphCache::Key('A', 15, 0));
  ASSERT_NE(glyph, nullptr);
  const Vek::Graphic::Image& font = Game::Screen().Font();
  int set = 0;
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 8; ++x) {
      const uint32_t own = font.GetPixel(('A' & 63) * 8 + x, ('A' >> 6) * 12 + y);
      EXPECT_EQ(glyph->GetPixel(x, y), own);
      EXPECT_EQ(screen.Pixel(16 + static_cast<int>(x), 12 + static_cast<int>(y)), own);
      set += own != 0 ? 1 : 0;
    }
  EXPECT_GT(set, 0);
  EXPECT_LT(set, 96);
}

TEST(TextScreen, OneCacheEntryPerGlyphAndColourPair) {
  ScreenPage screen(16);
  auto& cache = CTextScreen::GlyphCache::Instance();
  Game::Screen().PutChar(0, 0, 'x', 7, 0);
  Game::Screen().PutChar(5, 5, 'x', 7, 0);
  EXPECT_EQ(cache.Size(), 1u);
  Game::Screen().PutChar(0, 0, 'x', 15, 1);
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_NE(cache.Find(CTextScreen::GlyphCache::Key('x', 15, 1)), nullptr);
  EXPECT_EQ(CTextScreen::GlyphCache::Key(0x41, 0xC, 0x3), 0xC341u);
}

TEST(TextScreen, ACachedGlyphStaysWhereItIsWhileEveryOtherKeyIsAdded) {
  ScreenPage screen(16);
  auto& cache = CTextScreen::GlyphCache::Instance();
  Game::Screen().PutChar(0, 0, 'A', 15, 0);
  Vek::Graphic::Image* first = cache.Find(CTextScreen::GlyphCache::Key('A', 15, 0));
  ASSERT_NE(first, nullptr);
  for (int fore = 0; fore < 16; ++fore)
    for (int back = 0; back < 16; ++back)
      for (int glyph = 0; glyph < 256; ++glyph)
        Game::Screen().PutChar(glyph % 80, glyph / 80, static_cast<uint8_t>(glyph), static_cast<uint8_t>(fore),
                               static_cast<uint8_t>(back));
  EXPECT_EQ(cache.Size(), 65536u);
  EXPECT_EQ(cache.Find(CTextScreen::GlyphCache::Key('A', 15, 0)), first);
  const Vek::Graphic::Image& font = Game::Screen().Font();
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 8; ++x)
      ASSERT_EQ(first->GetPixel(x, y), font.GetPixel(('A' & 63) * 8 + x, ('A' >> 6) * 12 + y)) << x << "," << y;
  Game::Screen().PutChar(79, 24, 255, 15, 15);
  EXPECT_EQ(screen.CellColour(79, 24), 15);
}

TEST(TextScreen, FillAreaAndPrintString) {
  ScreenPage screen(16);
  Game::Screen().FillArea(0, 0, 80, 25, 219, 4, 0);
  Game::Screen().FillArea(10, 10, 0, 5, 219, 2, 0);
  Game::Screen().FillArea(10, 10, 3, -1, 219, 2, 0);
  EXPECT_EQ(screen.CellColour(10, 10), 4);
  Game::Screen().FillArea(78, 23, 5, 5, 32, 0, 9);  // the page clips the cells beyond the screen
  EXPECT_EQ(screen.CellColour(79, 24), 9);
  EXPECT_EQ(screen.CellColour(77, 24), 4);
  Game::Screen().PrintString(3, 2, "\xDB \xDB", 10, 1);
  EXPECT_EQ(screen.CellColour(3, 2), 10);
  EXPECT_EQ(screen.CellColour(4, 2), 1);
  EXPECT_EQ(screen.CellColour(5, 2), 10);
  EXPECT_EQ(screen.CellColour(6, 2), 4);
  Game::Screen().PrintString(3, 2, "", 10, 1);
  EXPECT_EQ(screen.CellColour(3, 2), 10);
}

TEST(TextScreen, CachedGlyphsKeepTheirColoursAfterADisplayChange) {
  ScreenPage screen(15);
  Game::Screen().PutChar(0, 0, 219, 12, 0);
  RasterTest::BufferPage wide(640, 300, 16);
  Game::Screen().SetPage(&wide);
  Game::Screen().ConvertFont(16);
  Game::Screen().PutChar(0, 0, 219, 12, 0);
  Game::Screen().PutChar(1, 0, 219, 9, 0);
  EXPECT_EQ(wide.GetPixel(3, 3), wide.MapColor(0xFF0000));
  EXPECT_EQ(wide.GetPixel(11, 3), wide.MapColor(0x0000FF));
  EXPECT_EQ(Game::Screen().Font().GetDepth(), 16u);
  Game::Screen().ConvertFont(32);
  EXPECT_EQ(Game::Screen().Font().GetDepth(), 32u);
}

TEST(TextScreen, FullScreenOffsetPutsCellZeroNinetyRowsDown) {
  ScreenPage screen(16, 640, 480);
  screen.page.SetOffset(0, 90);
  Game::Screen().PutChar(0, 0, 219, 12, 0);
  Game::Screen().PutChar(1, -1, 219, 10, 0);  // row -1 shows in the top band
  Game::Screen().PutChar(79, 26, 219, 9, 0);  // row 26 in the bottom band
  Game::Screen().PutChar(-1, 3, 219, 14, 0);  // wholly left of the page: clipped
  Game::Screen().PutChar(2, -8, 219, 14, 0);  // half above the page: clipped rows
  screen.page.SetOffset(0, 0);
  EXPECT_EQ(screen.CellColour(0, 0), 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(screen.ColourAt(x, 90 + y), 12);
      EXPECT_EQ(screen.ColourAt(8 + x, 78 + y), 10);
      EXPECT_EQ(screen.ColourAt(632 + x, 90 + 312 + y), 9);
    }
  EXPECT_EQ(screen.ColourAt(16, 0), 14);
  EXPECT_EQ(screen.ColourAt(16, 12), 0);
}

namespace {

// What a cell shows, drawn pixel by pixel from the glyph image through the
// page's own clipped PutPixel.
void DrawCellByPixels(Vek::Graphic::GFXPage& page, int column, int row, uint8_t glyph, uint8_t fore, uint8_t back) {
  const Vek::Graphic::Image& font = Game::Screen().Font();
  const unsigned foreground = page.MapColor(CTextScreen::Colours[fore] & 0xFFFFFF);
  const unsigned background = page.MapColor(CTextScreen::Colours[back] & 0xFFFFFF);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t own = font.GetPixel(static_cast<unsigned>((glyph & 63) * 8 + x),
                                         static_cast<unsigned>((glyph >> 6) * 12 + y));
      const unsigned value = fore == 15 && back == 0 ? own : own != 0 ? foreground : background;
      page.PutPixel(column * 8 + x, row * 12 + y, value, false);
    }
}

}  // namespace

TEST(TextScreen, CellsMatchTheirGlyphsPixelForPixelWithOffsetsAndClipping) {
  // Cells from beyond every edge of the screen, twice over (the second pass
  // draws only cached glyphs), on pages of each depth with the origin moved
  // and the clip rectangle drawn in.
  struct Case {
    unsigned depth;
    int width, height, offsetX, offsetY, clip[4];
    bool mustLock;
  } cases[] = {
      {16, 640, 300, 0, 0, {-1, -1, -1, -1}, false},  {15, 640, 480, 0, 90, {-1, -1, -1, -1}, false},
      {32, 643, 301, -3, 5, {5, 7, 600, 290}, false}, {24, 641, 300, 4, -1, {0, 11, 639, 299}, false},
      {16, 640, 300, 1, 2, {3, 3, 637, 296}, true},  // a page whose pixels need GFXBegin
  };
  for (const Case& c : cases) {
    ScreenPage screen(c.depth, c.width, c.height);
    RasterTest::BufferPage expected(c.width, c.height, c.depth);
    for (Vek::Graphic::GFXPage* page :
         {static_cast<Vek::Graphic::GFXPage*>(&screen.page), static_cast<Vek::Graphic::GFXPage*>(&expected)}) {
      page->SetOffset(c.offsetX, c.offsetY);
      page->SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
      if (c.mustLock) page->SetFormatFlags(Vek::Graphic::GFXPage::MustLock);
    }
    int visible = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (int row = -2; row < 28; ++row)
        for (int column = -2; column < 82; ++column) {
          const uint8_t glyph = static_cast<uint8_t>(column * 7 + row * 13 + pass * 5);
          const uint8_t fore = static_cast<uint8_t>((column + row + pass) & 15);
          const uint8_t back = (column + row) % 9 == 0 ? 0 : static_cast<uint8_t>((column / 8 + row) & 15);
          Game::Screen().PutChar(column, row, glyph, fore, back);
          DrawCellByPixels(expected, column, row, glyph, fore, back);
          const int left = column * 8 + c.offsetX, top = row * 12 + c.offsetY;
          visible += left + 7 >= screen.page.ClipLeft() && left <= screen.page.ClipRight() &&
                     top + 11 >= screen.page.ClipTop() && top <= screen.page.ClipBottom();
        }
    ASSERT_EQ(screen.page.Bytes(), expected.Bytes())
        << "depth " << c.depth << ", offset " << c.offsetX << "," << c.offsetY;
    // Each cell that shows is one bracketed access of a page that asks for it.
    if (c.mustLock) {
      EXPECT_EQ(screen.page.begins, visible);
    }
    EXPECT_EQ(screen.page.ends, screen.page.begins);
  }
}

TEST(TextScreen, ACachedImageOfAnotherSizeIsDrawnAtItsOwnSize) {
  ScreenPage screen(16);
  auto small = std::make_unique<Vek::Graphic::Image>(4, 3, 16);
  for (unsigned y = 0; y < 3; ++y)
    for (unsigned x = 0; x < 4; ++x) small->PutPixel(x, y, 0x1234 + y * 4 + x);
  CTextScreen::GlyphCache::Instance().Add(CTextScreen::GlyphCache::Key('s', 2, 5), std::move(small));
  Game::Screen().PutChar(3, 2, 's', 2, 5);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 24 && x < 28 && y >= 24 && y < 27;
      ASSERT_EQ(screen.Pixel(x, y), inside ? 0x1234u + static_cast<unsigned>((y - 24) * 4 + x - 24) : 0u)
          << x << "," << y;
    }
}

TEST(TextScreen, ACellDrawnAgainShowsWhatTheCacheHoldsNow) {
  ScreenPage screen(16);
  auto& cache = CTextScreen::GlyphCache::Instance();
  Game::Screen().PutChar(0, 0, 'a', 15, 0);
  Game::Screen().PutChar(4, 3, 219, 2, 0);
  EXPECT_EQ(screen.CellColour(4, 3), 2);
  // Another image for the same key: the next draw of the cell shows it.
  auto plain = std::make_unique<Vek::Graphic::Image>(8, 12, 16);
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 8; ++x) plain->PutPixel(x, y, screen.page.MapColor(CTextScreen::Colours[5] & 0xFFFFFF));
  cache.Add(CTextScreen::GlyphCache::Key(219, 2, 0), std::move(plain));
  Game::Screen().PutChar(4, 3, 219, 2, 0);
  EXPECT_EQ(screen.CellColour(4, 3), 5);
  // A fresh cache in its place: the glyph is made again.
  cache = CTextScreen::GlyphCache();
  Game::Screen().PutChar(4, 3, 219, 2, 0);
  EXPECT_EQ(screen.CellColour(4, 3), 2);
  EXPECT_EQ(cache.Size(), 1u);
}

namespace {

// The screen drawn on `page` twice over (the second time from the glyphs
// cached the first time), then a third time, which leaves what it finds.
void DrawScreenThrice(int glyphShift = 0) {
  for (int pass = 0; pass < 3; ++pass)
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        Game::Screen().PutChar(column, row, static_cast<uint8_t>(column * 7 + row * 13 + glyphShift),
                               static_cast<uint8_t>((column + row) & 15), static_cast<uint8_t>(row & 3));
}

// What the screen should show on a page of its size: every cell drawn pixel
// by pixel.
std::vector<uint8_t> ScreenByPixels(unsigned depth, int width, int height, int glyphShift = 0) {
  RasterTest::BufferPage expected(width, height, depth);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      DrawCellByPixels(expected, column, row, static_cast<uint8_t>(column * 7 + row * 13 + glyphShift),
                       static_cast<uint8_t>((column + row) & 15), static_cast<uint8_t>(row & 3));
  return expected.Bytes();
}

}  // namespace

// A cell drawn again with the glyph and colours it shows is left as it is,
// unless its pixels may have changed since: whatever drew over it, moved the
// origin or gave the page other pixels, the whole screen drawn again shows
// every cell's glyph.
TEST(TextScreen, CellsDrawnAgainShowTheirGlyphsWhateverWroteThePageInBetween) {
  const struct Case {
    const char* what;
    std::function<void(RasterTest::BufferPage&)> write;
  } cases[] = {
      {"a pixel", [](RasterTest::BufferPage& p) { p.PutPixel(3 * 8 + 2, 2 * 12 + 5, 0x1234, false); }},
      {"a box", [](RasterTest::BufferPage& p) { p.Box(20, 20, 300, 40, 0x7FFF, false); }},
      {"a line", [](RasterTest::BufferPage& p) { p.Line(0, 0, 639, 299, 0x4321, true); }},
      {"a filled ellipse", [](RasterTest::BufferPage& p) { p.FilledEllipse(320, 150, 40, 20, 0x0F0F); }},
      {"a darkened pixel", [](RasterTest::BufferPage& p) { p.DarkenPixel(9, 13, 3); }},
      {"the pixels handed out", [](RasterTest::BufferPage& p) { std::memset(p.Data() + 12 * p.Pitch(), 0x55, 640); }},
      {"the buffer of the page itself",
       [](RasterTest::BufferPage& p) { std::fill(p.Bytes().begin(), p.Bytes().end(), 0xA5); }},
      {"an image",
       [](RasterTest::BufferPage& p) {
         Vek::Graphic::Image image(30, 20, 16);
         for (unsigned y = 0; y < 20; ++y)
           for (unsigned x = 0; x < 30; ++x) image.PutPixel(x, y, 0x2222 + x);
         image.PutImage(&p, 100, 50, 0);
       }},
      {"a raster context on the page",
       [](RasterTest::BufferPage& p) {
         Vek::Graphic::ContextDescriptor context(&p);
         context.Box(40, 100, 50, 30, 0x00FF00);
       }},
      {"a text screen of its own",
       [](RasterTest::BufferPage& p) {
         Game::CTextScreen other;
         other.Font() = Game::Screen().Font();
         other.SetPage(&p);
         other.PutChar(5, 5, 219, 1, 0);
         other.PutChar(5, 5, 219, 1, 0);
       }},
      {"the origin moved and back",
       [](RasterTest::BufferPage& p) {
         // The glyph of the cell two to the right, over the cell to the right.
         p.SetOffset(8, 0);
         Game::Screen().PutChar(4, 4, static_cast<uint8_t>(6 * 7 + 4 * 13), (6 + 4) & 15, 4 & 3);
         p.SetOffset(0, 0);
       }},
      {"a narrower clip rectangle",
       [](RasterTest::BufferPage& p) {
         p.SetClipRect(0, 0, 100, 100);
         Game::Screen().PutChar(12, 8, 'x', 3, 3);  // wholly clipped
         p.Box(0, 0, 100, 100, 0x1111, true);
         p.SetClipRect(-1, -1, -1, -1);
       }},
      {"a new size",
       [](RasterTest::BufferPage& p) {
         p.SetSize(640, 300, 16);
         std::fill(p.Bytes().begin(), p.Bytes().end(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPage screen(16);
    DrawScreenThrice();
    c.write(screen.page);
    DrawScreenThrice();
    EXPECT_TRUE(std::as_const(screen.page).Bytes() == ScreenByPixels(16, 640, 300));
  }
}

// A run of cells drawn from a few glyphs and colours, again and again, among
// other drawing on the page, moves of its origin and changes of its clip
// rectangle: after every step the page holds what the same steps drawn cell
// by cell, pixel by pixel, leave.
TEST(TextScreen, ARunOfCellsAmongOtherDrawingLeavesWhatDrawingEachCellLeaves) {
  ScreenPage screen(16);
  RasterTest::BufferPage expected(640, 300, 16);
  std::uint32_t seed = 99;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  auto both = [&](const std::function<void(Vek::Graphic::GFXPage&)>& draw) {
    draw(screen.page);
    draw(expected);
  };
  // The drawing lands on the cells in the page's corner most of the time.
  auto near = [&](int size) { return next(4) == 0 ? next(size) : next(48); };
  for (int step = 0; step < 4000; ++step) {
    switch (next(100)) {
      case 0:
      case 1:
      case 2:
        both([&, x = near(640), y = near(300), w = next(20), h = next(20), c = next(0x10000)](
                 Vek::Graphic::GFXPage& p) { p.Box(x, y, x + w, y + h, static_cast<unsigned>(c), false); });
        break;
      case 3:
      case 4:
      case 5:
        both([x = near(640), y = near(300), c = next(0x10000)](Vek::Graphic::GFXPage& p) {
          p.PutPixel(x, y, static_cast<unsigned>(c), true);
        });
        break;
      case 6:
      case 7:
      case 8: {
        const int row = near(300), value = next(256);
        both([&](Vek::Graphic::GFXPage& p) {
          std::memset(p.Data() + static_cast<ptrdiff_t>(row) * p.Pitch(), value, 60);
        });
        break;
      }
      case 9:
        both([x = next(3) * 8 - 8, y = next(3) * 12 - 12](Vek::Graphic::GFXPage& p) { p.SetOffset(x, y); });
        break;
      case 10:
        if (next(4) != 0) {
          both([](Vek::Graphic::GFXPage& p) { p.SetClipRect(-1, -1, -1, -1); });
        } else {
          both([x = next(40), y = next(40)](Vek::Graphic::GFXPage& p) { p.SetClipRect(x, y, x + 320, y + 150); });
        }
        break;
      default: {
        // Cells of the corner, in two glyphs, so that each comes back often.
        const int column = next(4), row = next(3);
        const uint8_t glyph = next(2) == 0 ? 'A' : 0xDB, fore = 2, back = 0;
        Game::Screen().PutChar(column, row, glyph, fore, back);
        DrawCellByPixels(expected, column, row, glyph, fore, back);
        break;
      }
    }
    ASSERT_TRUE(std::as_const(screen.page).Bytes() == expected.Bytes()) << "step " << step;
  }
}

// A cell left as it is shows the image its key has: another image for the
// key shows at the next draw.
TEST(TextScreen, ACellLeftAsItIsShowsTheNewImageOfItsKey) {
  ScreenPage screen(16);
  for (int pass = 0; pass < 3; ++pass) Game::Screen().PutChar(4, 3, 219, 2, 0);
  EXPECT_EQ(screen.CellColour(4, 3), 2);
  auto plain = std::make_unique<Vek::Graphic::Image>(8, 12, 16);
  for (unsigned y = 0; y < 12; ++y)
    for (unsigned x = 0; x < 8; ++x) plain->PutPixel(x, y, screen.page.MapColor(CTextScreen::Colours[5] & 0xFFFFFF));
  CTextScreen::GlyphCache::Instance().Add(CTextScreen::GlyphCache::Key(219, 2, 0), std::move(plain));
  Game::Screen().PutChar(4, 3, 219, 2, 0);
  EXPECT_EQ(screen.CellColour(4, 3), 5);
}

// Pages made one after another in the same place, with pixels of their own:
// the screen drawn on the new one shows every cell.
TEST(TextScreen, ANewPageWhereAnotherWasShowsEveryCell) {
  ScreenPage screen(16);
  std::optional<RasterTest::BufferPage> page;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    page.emplace(640, 300, 16, static_cast<uint8_t>(0x11 * round));
    Game::Screen().SetPage(&*page);
    DrawScreenThrice();
    EXPECT_TRUE(std::as_const(*page).Bytes() == ScreenByPixels(16, 640, 300));
  }
  Game::Screen().SetPage(&screen.page);
}

// The windowed page, drawn into through its device context as well, and the
// full-screen page, whose back buffer is another buffer of the flip chain
// after each flip: the screen drawn again shows every cell.
TEST(TextScreen, CellsOnDisplayPagesShowTheirGlyphsAfterDrawingThroughTheDeviceContextOrAFlip) {
  Platform::Test::ResetDisplay();
  HWND window = TestSupport::PlainWindow("TextScreenPages", "", WS_POPUP, 0, 0, 640, 480);
  ASSERT_NE(window, nullptr);
  {
    ScreenPage screen(15);
    Vek::Graphic::GDIPage page;
    ASSERT_TRUE(page.Create(window, 640, 300, 16));
    Game::Screen().SetPage(&page);
    RasterTest::BufferPage expected(640, 300, 15);
    auto bytes = [](const Vek::Graphic::GFXPage& p) {
      return std::vector<uint8_t>(p.Data(), p.Data() + static_cast<ptrdiff_t>(p.Pitch()) * p.Height());
    };
    DrawScreenThrice();
    const RECT band{0, 30, 640, 60};
    FillRect(page.GetDC(), &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawScreenThrice();
    expected.Bytes() = ScreenByPixels(15, 640, 300);
    EXPECT_TRUE(bytes(page) == expected.Bytes()) << "drawn through the device context";
    // A device context taken before, drawn through, and told.
    HDC dc = page.GetDC();
    DrawScreenThrice();
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    page.PixelsChanged();
    DrawScreenThrice();
    EXPECT_TRUE(bytes(page) == expected.Bytes()) << "drawn through a device context kept from before";
    Game::Screen().SetPage(nullptr);
  }
  {
    ScreenPage screen(32);
    Vek::Graphic::DirectXPage page;
    ASSERT_TRUE(page.Create(window, 640, 480, 32));
    Game::Screen().SetPage(&page);
    auto picture = [](int glyphShift) {
      const std::vector<uint8_t> bytes = ScreenByPixels(32, 640, 480, glyphShift);
      std::vector<uint32_t> pixels(640 * 480);
      std::memcpy(pixels.data(), bytes.data(), bytes.size());
      return pixels;
    };
    const std::vector<uint32_t> first = picture(0), second = picture(1);
    // Frames of one screen and the other in turn, each cell as the frame
    // before drew it in one of the two buffers, and as the frame before that
    // in the other; the frame shown tells what the buffer held.
    for (int frame = 0; frame < 4; ++frame) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(page.LockBackBuffer());
      DrawScreenThrice(frame / 2 % 2);
      ASSERT_TRUE(page.UnlockBackBuffer());
      ASSERT_TRUE(page.GFXUpdate());
      const auto shown = Platform::Test::Fullscreen().picture.pixels;
      EXPECT_TRUE(std::vector<uint32_t>(shown.begin(), shown.end()) == (frame / 2 % 2 == 0 ? first : second));
    }
    Game::Screen().SetPage(nullptr);
  }
  DestroyWindow(window);
  Platform::Test::ResetDisplay();
}

namespace {

// Frames of a screen drawn in layers, as the game's states draw theirs: a
// background, the 4 by 2 tiles of a map scrolled about (its edges beyond
// the screen's), a figure, a status row and a line of text that may run
// off the screen. Each frame is drawn by `put` with the PutChar, FillArea and
// PrintString of a text screen.
struct LayeredFrames {
  std::uint32_t seed;
  int scrollX = 0, scrollY = 0;
  uint8_t map[24][30];  // glyphs; 0 is an empty tile

  explicit LayeredFrames(std::uint32_t s) : seed(s) {
    for (auto& row : map)
      for (uint8_t& tile : row) tile = Next(3) == 0 ? 0 : static_cast<uint8_t>(1 + Next(255));
  }
  int Next(int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  }
  void Draw(CTextScreen& screen) {
    // Mostly small moves, or none, so that many cells show what they did.
    const int move = Next(8);
    if (move == 0) scrollX = Next(40);
    if (move == 1) scrollX += Next(3) - 1;
    if (move == 2) scrollY += Next(3) - 1;
    const uint8_t backdrop = static_cast<uint8_t>(Next(4) == 0 ? 1 + Next(15) : 3);
    // Glyph 0 now and then: without glyphs, the only one that can be made.
    screen.FillArea(0, 0, CTextScreen::Columns, CTextScreen::Rows, Next(4) == 0 ? 0 : 32, 0, backdrop);
    for (int i = scrollX / 4 - 1; i <= (scrollX + 79) / 4 + 1; ++i)
      for (int j = scrollY / 2 - 1; j <= (scrollY + 23) / 2 + 1; ++j) {
        const uint8_t glyph = map[(j % 24 + 24) % 24][(i % 30 + 30) % 30];
        if (glyph == 0) continue;
        for (int c = 0; c < 8; ++c)
          if ((glyph + c) % 5 != 0)
            screen.PutChar(4 * i - scrollX + c % 4, 2 * j - scrollY + c / 4, static_cast<uint8_t>(glyph + c),
                           static_cast<uint8_t>((glyph >> 4) + c), static_cast<uint8_t>(glyph & 7));
      }
    const int figureX = Next(86) - 3, figureY = Next(30) - 3;
    for (int c = 0; c < 12; ++c) screen.PutChar(figureX + c % 3, figureY + c / 3, static_cast<uint8_t>(179 + c), 15, 0);
    screen.FillArea(0, 24, 80, 1, 32, 0, 8);
    char text[40];
    std::snprintf(text, sizeof text, "Step %5d", Next(100000));
    screen.PrintString(Next(8) == 0 ? 75 : 0, 24, text, 0, 8);
    if (Next(3) == 0) screen.PrintString(Next(90) - 10, 3, "A message longer than it looks, running on", 15, 0);
  }
};

}  // namespace

// Frames drawn in layers and held while they are drawn show what the same
// frames drawn cell by cell at once show, frame after frame (so that most
// cells are left as they were shown), on pages with the origin moved, the
// clip rectangle drawn in and a page that must be locked, with other
// drawing on the page between frames, frames drawn at once among them, and
// a font without glyphs, where a cell whose glyph cannot be made keeps
// what was put there before.
TEST(TextScreen, HeldFramesShowWhatDrawingEachCellAtOnceShows) {
  struct Case {
    const char* what;
    unsigned depth;
    int height, offsetY, clip[4];
    bool mustLock, noFont;
  } cases[] = {
      {"the window's page", 16, 300, 0, {-1, -1, -1, -1}, false, false},
      {"the full-screen page", 15, 480, 90, {-1, -1, -1, -1}, false, false},
      {"a clipped page", 32, 300, 5, {5, 7, 600, 290}, false, false},
      {"a locked page", 16, 300, 0, {-1, -1, -1, -1}, true, false},
      {"no glyphs", 16, 300, 0, {-1, -1, -1, -1}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPage screen(c.depth, 640, c.height);
    if (c.noFont) Game::Screen().Font() = Vek::Graphic::Image(1, 1, 8, 0, 0);
    RasterTest::BufferPage expected(640, c.height, c.depth);
    CTextScreen atOnce;
    atOnce.Font() = Game::Screen().Font();
    atOnce.SetPage(&expected);
    for (Vek::Graphic::GFXPage* page :
         {static_cast<Vek::Graphic::GFXPage*>(&screen.page), static_cast<Vek::Graphic::GFXPage*>(&expected)}) {
      page->SetOffset(0, c.offsetY);
      page->SetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
      if (c.mustLock) page->SetFormatFlags(Vek::Graphic::GFXPage::MustLock);
    }
    LayeredFrames held(7), plain(7);
    std::uint32_t between = 5;
    for (int frame = 0; frame < 60; ++frame) {
      between = between * 1103515245u + 12345u;
      if ((between >> 8) % 5 == 0) {
        const int x = static_cast<int>((between >> 12) % 600), y = static_cast<int>((between >> 20) % 250);
        for (Vek::Graphic::GFXPage* page :
             {static_cast<Vek::Graphic::GFXPage*>(&screen.page), static_cast<Vek::Graphic::GFXPage*>(&expected)})
          page->Box(x, y, x + 30, y + 20, 0x1234, true);
      }
      if ((between >> 16) % 7 == 0) {
        held.Draw(Game::Screen());
      } else {
        const CTextScreen::HeldFrame hold(Game::Screen());
        held.Draw(Game::Screen());
      }
      plain.Draw(atOnce);
      ASSERT_TRUE(std::as_const(screen.page).Bytes() == expected.Bytes()) << "frame " << frame;
    }
    EXPECT_EQ(screen.page.ends, screen.page.begins);
  }
}

// The same frame held and drawn again, with cells beyond the screen's edges
// that the page does not show, leaves the page's pixels untouched.
TEST(TextScreen, AHeldFrameDrawnAgainAsItWasCopiesNoCell) {
  ScreenPage screen(16);
  LayeredFrames frames(11);
  for (int pass = 0; pass < 2; ++pass) {
    LayeredFrames again = frames;
    const Vek::Graphic::GFXPage::Mark before = screen.page.PixelMark();
    {
      const CTextScreen::HeldFrame hold(Game::Screen());
      again.Draw(Game::Screen());
    }
    if (pass == 1) EXPECT_EQ(screen.page.PixelMark(), before);
  }
}

TEST(GameData, KeepsImagesByKeyUntilItGoes) {
  std::unique_ptr<CGameData> data = std::make_unique<CGameData>();
  EXPECT_TRUE(data->images.empty());
  data->images.emplace(0x20F, Vek::Graphic::Image(8, 12, 16));
  data->images.emplace(0x10F, Vek::Graphic::Image(4, 4, 16));
  ASSERT_EQ(data->images.size(), 2u);
  EXPECT_EQ(data->images.begin()->first, 0x10Fu);
  EXPECT_EQ(data->images.at(0x20F).GetWidth(), 8u);
  data.reset();  // through the virtual destructor
}
