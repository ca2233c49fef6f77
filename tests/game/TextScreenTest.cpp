#include <gtest/gtest.h>

#include <memory>

#include "game/GameData.h"
#include "tests/game/GameTestSupport.h"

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
  Game::Screen().PutChar(1, -1, 219, 10, 0);   // row -1 shows in the top band
  Game::Screen().PutChar(79, 26, 219, 9, 0);   // row 26 in the bottom band
  Game::Screen().PutChar(-1, 3, 219, 14, 0);   // wholly left of the page: clipped
  Game::Screen().PutChar(2, -8, 219, 14, 0);   // half above the page: clipped rows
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
      const uint32_t own = font.GetPixel(static_cast<unsigned>((glyph & 63) * 8 + x), static_cast<unsigned>((glyph >> 6) * 12 + y));
      const unsigned value = fore == 15 && back == 0 ? own : own != 0 ? foreground : background;
      page.PutPixel(column * 8 + x, row * 12 + y, value, false);
    }
}

}  // namespace

TEST(TextScreen, CellsMatchTheirGlyphsPixelForPixelWithOffsetsAndClipping) {
  // Cells from beyond every edge of the screen, twice over (the second pass
  // draws only cached glyphs), on pages of each depth with the origin moved
  // and the clip rectangle drawn in.
  struct Case { unsigned depth; int width, height, offsetX, offsetY, clip[4]; bool mustLock; } cases[] = {
      {16, 640, 300, 0, 0, {-1, -1, -1, -1}, false},
      {15, 640, 480, 0, 90, {-1, -1, -1, -1}, false},
      {32, 643, 301, -3, 5, {5, 7, 600, 290}, false},
      {24, 641, 300, 4, -1, {0, 11, 639, 299}, false},
      {16, 640, 300, 1, 2, {3, 3, 637, 296}, true},  // a page whose pixels need GFXBegin
  };
  for (const Case& c : cases) {
    ScreenPage screen(c.depth, c.width, c.height);
    RasterTest::BufferPage expected(c.width, c.height, c.depth);
    for (Vek::Graphic::GFXPage* page : {static_cast<Vek::Graphic::GFXPage*>(&screen.page), static_cast<Vek::Graphic::GFXPage*>(&expected)}) {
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
    ASSERT_EQ(screen.page.Bytes(), expected.Bytes()) << "depth " << c.depth << ", offset " << c.offsetX << "," << c.offsetY;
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
      ASSERT_EQ(screen.Pixel(x, y), inside ? 0x1234u + static_cast<unsigned>((y - 24) * 4 + x - 24) : 0u) << x << "," << y;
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
