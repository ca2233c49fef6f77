/*
 * Exercises the two kinds of display page: one paints a DIB section into a window, the other takes
 * over a DirectDraw full-screen mode, draws on a locked back buffer and flips it. The tests set
 * depths, masks and faults in the platform's shared testing state, then read back the window or
 * screen picture. A full-screen frame goes LockBackBuffer, drawing, UnlockBackBuffer, GFXUpdate; a
 * flip while locked fails. As that state is shared, the fixture resets it around each test and
 * checks that no DirectDraw object or full-screen mode is left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Grafik/Image.h"
#include "platform/testing/DirectDraw.h"
#include "platform/testing/Display.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageBoxes.h"
#include "platform/testing/MessageCapture.h"
#include "tests/grafik/RasterTestSupport.h"
#include "tests/support/PlainWindow.h"

namespace {

using Vek::Graphic::DirectXPage;
using Vek::Graphic::GDIPage;
namespace Faults = Platform::Faults;

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Test::ResetDisplay();
    Faults::ClearAll();
    Platform::Test::MessageBoxes().clear();
    window = TestSupport::PlainWindow("PagesTest", "Pages", WS_POPUP, 0, 0, 640, 300);
    ASSERT_NE(window, nullptr);
  }
  // Pages that are locals of the test body are already destroyed here, so a live DirectDraw object
  // or an active mode means that a page did not undo its Create. Faults are cleared first, or an
  // armed one could hit the clean-up; the checks come before the reset so that they see what the
  // test left.
  void TearDown() override {
    Faults::ClearAll();
    DestroyWindow(window);
    EXPECT_EQ(Platform::DirectDrawTest::LiveObjects(), 0);
    EXPECT_FALSE(Platform::Test::Fullscreen().active);
    Platform::Test::ResetDisplay();
  }
  HWND window = nullptr;
};

// The windowed page.

TEST_F(Pages, GdiPageDepthsPitchesAndFlags) {
  struct Case {
    int width;
    // depth is what Create is asked for and pageDepth what the page then reports: 16 gives a
    // 15-bit page.
    unsigned depth, pageDepth, flags;
    // Rows are rounded up to four bytes: three 24-bit pixels take 9 bytes and get 12, five 1-bit
    // pixels take one and get 4.
    int pitch;
  } cases[] = {{10, 16, 15, 0x40000000, 20},
               {10, 15, 15, 0x40000000, 20},
               {3, 24, 24, 0, 12},
               {5, 1, 1, 0, 4},
               {5, 4, 4, 0, 4},
               {1, 8, 8, 0, 4},
               {7, 32, 32, 0, 28}};
  for (const auto& c : cases) {
    GDIPage page;
    ASSERT_TRUE(page.Create(window, c.width, 3, c.depth)) << c.depth;
    EXPECT_EQ(page.Depth(), c.pageDepth);
    EXPECT_EQ(page.FormatFlags(), c.flags);
    EXPECT_EQ(page.Pitch(), c.pitch);
    ASSERT_NE(page.Data(), nullptr);
    EXPECT_EQ(page.Window(), window);
    EXPECT_NE(page.DIBSection(), nullptr);
    EXPECT_EQ(page.PaletteHandle() != nullptr, c.depth <= 8);
  }
  // Two bits per pixel give a page size, but no section holds such pixels.
  GDIPage two;
  EXPECT_FALSE(two.Create(window, 9, 3, 2));
  EXPECT_EQ(two.Depth(), 2u);
  EXPECT_EQ(two.Pitch(), 4);
  GDIPage bad;
  // Unlike the 2-bit page above, which keeps its depth after failing, a page refused for its depth
  // reports 0 and has no DC.
  EXPECT_FALSE(bad.Create(window, 10, 10, 3));
  EXPECT_EQ(bad.Depth(), 0u);
  EXPECT_EQ(bad.GetDC(), nullptr);
}

TEST_F(Pages, GdiPageOfNoSize) {
  // A size of 0 by 0 becomes 1 by 1, but a zero width beside a real height is kept, as the second
  // page shows. Whether that second Create succeeds is left open.
  GDIPage one;
  ASSERT_TRUE(one.Create(window, 0, 0, 32));
  EXPECT_EQ(one.Width(), 1);
  EXPECT_EQ(one.Height(), 1);
  GDIPage thin;
  thin.Create(window, 0, 5, 32);
  EXPECT_EQ(thin.Width(), 0);
  EXPECT_EQ(thin.Height(), 5);
}

TEST_F(Pages, GdiPageStartsClearedAndCanBeCreatedAgain) {
  GDIPage page;
  ASSERT_TRUE(page.Create(window, 4, 4, 16));
  page.PutPixel(1, 1, 0x7FFF, true);
  ASSERT_TRUE(page.Create(window, 8, 8, 16));
  EXPECT_EQ(page.GetPixel(1, 1), 0u);
  EXPECT_EQ(page.Width(), 8);
}

TEST_F(Pages, GdiPageWithoutSectionAnswersFalse) {
  GDIPage page;
  // With no count given the fault hits one call. Afterwards neither the pixel pointer nor the
  // section handle may be set.
  Faults::Fail("CreateDIBSection", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(page.Create(window, 8, 8, 16));
  EXPECT_EQ(page.Data(), nullptr);
  EXPECT_EQ(page.DIBSection(), nullptr);
}

TEST_F(Pages, GdiPageDisplayStretchesToTheClientArea) {
  // A popup without a border has a client area of 8 by 4, so each page pixel covers a 2 by 2
  // block: (3, 1) lands on x 6..7, y 2..3. Column 5 belongs to page pixel 2, which is still black.
  SetWindowPos(window, nullptr, 0, 0, 8, 4, SWP_NOZORDER | SWP_NOMOVE);
  GDIPage page;
  ASSERT_TRUE(page.Create(window, 4, 2, 16));
  page.PutPixel(0, 0, page.MapColor(0xFF0000), true);
  page.PutPixel(3, 1, page.MapColor(0x0000FF), true);
  // BeginPaint clips to the invalid region, so the window has to be invalidated before Display can
  // paint all of it.
  InvalidateRect(window, nullptr, FALSE);
  EXPECT_TRUE(page.Display(true, false, nullptr, nullptr, false));
  const Platform::Test::PictureView s = Platform::Test::WindowPicture(window);
  ASSERT_FALSE(s.pixels.empty());
  ASSERT_EQ(s.width, 8);
  EXPECT_EQ(s.pixels[0], 0xFF0000u);
  EXPECT_EQ(s.pixels[1 * 8 + 1], 0xFF0000u);
  EXPECT_EQ(s.pixels[3 * 8 + 7], 0x0000FFu);
  EXPECT_EQ(s.pixels[3 * 8 + 5], 0u);
  RECT update;
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));  // painted between BeginPaint and EndPaint
}

TEST_F(Pages, GdiPageDisplayWithoutStretchingCopiesFromTheScrollPosition) {
  SetWindowPos(window, nullptr, 0, 0, 40, 40, SWP_NOZORDER | SWP_NOMOVE);
  // The scroll position limits what is copied but does not shift it: page pixel (10, 20) appears
  // at window pixel (10, 20), not in the corner.
  SetScrollPos(window, SB_HORZ, 10, FALSE);
  SetScrollPos(window, SB_VERT, 20, FALSE);
  GDIPage page;
  ASSERT_TRUE(page.Create(window, 40, 40, 32));
  page.PutPixel(10, 20, 0x123456, true);
  page.PutPixel(9, 20, 0x654321, true);
  HDC dc = GetDC(window);
  EXPECT_TRUE(page.Display(false, false, nullptr, dc, true));
  ReleaseDC(window, dc);
  const Platform::Test::PictureView s = Platform::Test::WindowPicture(window);
  EXPECT_EQ(s.pixels[20 * 40 + 10], 0x123456u);
  EXPECT_EQ(s.pixels[20 * 40 + 9], 0u);  // left of the scroll position: not copied
}

TEST_F(Pages, GdiPagePalettes) {
  ::Palette colours;  // 256 entries
  for (int i = 0; i < 256; ++i) colours.SetColor(static_cast<unsigned>(i), static_cast<uint8_t>(i), 0x40, 0x80);

  GDIPage rgb;
  ASSERT_TRUE(rgb.Create(window, 4, 4, 24));
  rgb.SetPalette(colours);
  ::Palette out(16);
  rgb.GetPalette(out);
  EXPECT_EQ(out.Red(5), 0);  // a 24-bit page has no palette

  GDIPage four;
  ASSERT_TRUE(four.Create(window, 4, 1, 4));
  four.SetPalette(colours);
  four.GetPalette(out);
  EXPECT_EQ(out.Red(15), 15);
  EXPECT_EQ(out.Green(15), 0x40);
  four.PutPixel(0, 0, 15, true);
  // The section shows the colour table the palette wrote.
  HDC target = CreateCompatibleDC(nullptr);
  GDIPage shown;
  ASSERT_TRUE(shown.Create(window, 1, 1, 32));
  // The blit turns index 15 into a colour through the section's own table. It therefore shows that
  // SetPalette reached the section, not just a copy that GetPalette reads: entry 15 is (15, 0x40,
  // 0x80), so 0x0F4080.
  BitBlt(shown.GetDC(), 0, 0, 1, 1, four.GetDC(), 0, 0, SRCCOPY);
  EXPECT_EQ(shown.GetPixel(0, 0), 0x0F4080u);
  DeleteDC(target);

  // A palette smaller than the page's table is copied only as far as it goes.
  GDIPage eight;
  ASSERT_TRUE(eight.Create(window, 4, 1, 8));
  ::Palette small(4);
  small.SetColor(3, 1, 2, 3);
  eight.SetPalette(small);
  ::Palette back(256);
  eight.GetPalette(back);
  EXPECT_EQ(back.Blue(3), 3);
  EXPECT_EQ(back.Red(100), 0);
}

TEST_F(Pages, GdiPageTakesTheStaticColoursOfAPaletteDisplay) {
  // Set before Create, so the page is made for a 256-colour display. There Windows keeps its
  // static colours in the first and last ten entries, which is why 1 and 252 are filled and 100 is
  // black.
  Platform::Test::SetDesktopDepth(8);
  GDIPage page;
  ASSERT_TRUE(page.Create(window, 4, 1, 8));
  ::Palette p(256);
  page.GetPalette(p);
  EXPECT_EQ(p.Red(1), 0x80);     // dark red, a static colour
  EXPECT_EQ(p.Blue(252), 0xFF);  // blue
  EXPECT_EQ(p.Red(100), 0);

  // A page that cannot get the system colours is still created; entry 1 then stays black.
  Faults::Fail("GetSystemPaletteEntries", ERROR_INVALID_FUNCTION, Faults::kAlways);
  GDIPage without;
  ASSERT_TRUE(without.Create(window, 4, 1, 8));
  without.GetPalette(p);
  EXPECT_EQ(p.Red(1), 0);
}

TEST_F(Pages, GdiPageTakesGdiText) {
  GDIPage page;
  ASSERT_TRUE(page.Create(window, 64, 16, 16));
  HFONT font = CreateFontA(12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, 0, "Arial");
  HGDIOBJ old = SelectObject(page.GetDC(), font);
  SetBkMode(page.GetDC(), TRANSPARENT);
  SetTextColor(page.GetDC(), RGB(255, 255, 255));
  ASSERT_TRUE(TextOutA(page.GetDC(), 0, 0, "W", 1));
  int white = 0;
  // A page asked for 16 bits holds 15, so white reads as 0x7FFF. The limit below is loose because
  // the glyph's shape depends on the font that is found.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) white += page.GetPixel(x, y) == 0x7FFF;
  EXPECT_GT(white, 5);
  // The font has to be deselected first: GDI objects must not be deleted while selected into a DC.
  SelectObject(page.GetDC(), old);
  DeleteObject(font);
}

// A page painted into its window shows there what it holds, however it was
// drawn since its last paint, and whatever else drew into the window: two
// pages drawn alike into two windows show the same, the first painted, the
// second copied through a DC it is given (which looks through its pixels
// every time).
TEST_F(Pages, GdiPagePaintsShowThePageHoweverLittleChangedSince) {
  constexpr int kWidth = 20, kHeight = 15;
  HWND windows[2] = {TestSupport::PlainWindow("PagesPaintFirst", "", WS_POPUP | WS_VISIBLE, 0, 0, 2 * kWidth,
                                              2 * kHeight),
                     TestSupport::PlainWindow("PagesPaintSecond", "", WS_POPUP | WS_VISIBLE, 0, 0, 2 * kWidth,
                                              2 * kHeight)};
  ASSERT_NE(windows[0], nullptr);
  ASSERT_NE(windows[1], nullptr);
  MSG msg;
  for (const unsigned depth : {8u, 16u, 32u}) {
    SCOPED_TRACE(depth);
    // Each window's page, and a second page of each that paints into it too.
    GDIPage pages[2], others[2];
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(pages[i].Create(windows[i], kWidth, kHeight, depth));
      ASSERT_TRUE(others[i].Create(windows[i], kWidth, kHeight, depth));
    }
    uint8_t* kept[2] = {pages[0].Data(), pages[1].Data()};
    std::uint32_t seed = 99 + depth;
    // A fixed sequence, so a failing frame can be repeated. The low 8 bits are dropped because in
    // a generator of this kind they repeat after short periods.
    auto next = [&seed](int below) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    // A raw pixel value that fits the depth asked for. The limit of 24 is needed because 1 << 32
    // does not fit an int.
    auto colour = [&] { return static_cast<unsigned>(next(1 << std::min(depth, 24u))); };
    // Each entry takes its random numbers before it loops over the pair, then does the same to
    // both pages or windows. Taking them inside that loop would make the two differ, and the
    // comparison would mean nothing.
    const std::function<void()> draws[] = {
        [&] {
          const int x = next(kWidth), y = next(kHeight);
          const unsigned c = colour();
          for (GDIPage& page : pages) page.PutPixel(x, y, c, true);
        },
        [&] {
          // bits is in 1..255, so the XOR changes the byte each time.
          const int at = next(pages[0].Pitch() * kHeight), bits = 1 + next(255);
          for (GDIPage& page : pages) page.Data()[at] ^= static_cast<uint8_t>(bits);
        },
        [&] {
          // The corners are independent of each other, so the box may be empty or run over the
          // edge; both pages get the same one.
          const RECT box{next(kWidth), next(kHeight), next(kWidth) + 4, next(kHeight) + 3};
          for (GDIPage& page : pages) FillRect(page.GetDC(), &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        },
        // Written through memory asked for earlier, and told.
        [&] {
          const int at = next(pages[0].Pitch() * kHeight), bits = 1 + next(255);
          for (int i = 0; i < 2; ++i) {
            kept[i][at] ^= static_cast<uint8_t>(bits);
            // A write through the pointer kept from earlier involves no call to the page, so
            // PixelsChanged has to report it before the next paint.
            pages[i].PixelsChanged();
          }
        },
        [&] {
          ::Palette palette(256);
          for (int i = 0; i < 256; ++i)
            palette.SetColor(static_cast<unsigned>(i), static_cast<uint8_t>(next(256)), static_cast<uint8_t>(i), 9);
          for (GDIPage& page : pages) page.SetPalette(palette);
        },
        // Drawn on the window itself.
        [&] {
          const RECT box{next(2 * kWidth), next(2 * kHeight), next(2 * kWidth) + 6, next(2 * kHeight) + 6};
          for (HWND window : windows) {
            HDC dc = GetDC(window);
            FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
            ReleaseDC(window, dc);
          }
        },
        // The other page, changed or not, painted into the window.
        [&] {
          // After this the window shows another page's pixels. The first page may be unchanged
          // since its last paint and still has to paint again, so its own pixels alone cannot tell
          // it that a paint is unnecessary.
          const int x = next(kWidth), y = next(kHeight), change = next(2);
          const unsigned c = colour();
          for (GDIPage& other : others) {
            if (change) other.PutPixel(x, y, c, true);
            InvalidateRect(other.Window(), nullptr, FALSE);
            other.Display(true, false, nullptr, nullptr, false);
          }
        },
        [&] {
          // Gives 38..40 by 28..30, so the stretch is not always exactly two to one.
          const int width = 2 * kWidth - next(3), height = 2 * kHeight - next(3);
          for (HWND window : windows) SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        },
        [] {},
        [] {},
    };
    constexpr int kDraws = sizeof draws / sizeof draws[0];
    for (int frame = 0; frame < 300; ++frame) {
      SCOPED_TRACE(frame);
      // Zero to two draws come before a frame. Zero draws, or one of the two empty entries, gives
      // a repaint of a page that has not changed.
      for (int i = next(3); i > 0; --i) draws[next(kDraws)]();
      const bool stretch = next(4) != 0;
      // The first page paints between BeginPaint and EndPaint and needs its window invalid; the
      // second is given a DC and does not.
      InvalidateRect(windows[0], nullptr, FALSE);
      ASSERT_TRUE(pages[0].Display(stretch, false, nullptr, nullptr, false));
      HDC dc = GetDC(windows[1]);
      ASSERT_TRUE(pages[1].Display(stretch, true, windows[1], dc, true));
      ReleaseDC(windows[1], dc);
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      const Platform::Test::PictureView first = Platform::Test::WindowPicture(windows[0]);
      const Platform::Test::PictureView second = Platform::Test::WindowPicture(windows[1]);
      const std::vector<std::uint32_t> shown(first.pixels.begin(), first.pixels.end());
      ASSERT_EQ(first.width, second.width);
      ASSERT_EQ(shown, std::vector<std::uint32_t>(second.pixels.begin(), second.pixels.end()));
      ASSERT_EQ(Platform::Test::HostShows(windows[0]), shown);
    }
  }
  // The windows go before their classes, since UnregisterClass fails while a window of the class
  // exists.
  for (HWND window : windows) DestroyWindow(window);
  UnregisterClassA("PagesPaintFirst", nullptr);
  UnregisterClassA("PagesPaintSecond", nullptr);
}

// The full-screen page.

TEST_F(Pages, DirectXPageEntersTheModeAndFlipsFrames) {
  {
    // The page lives in an inner block: its destructor has to leave the full-screen mode before
    // the check that follows the block.
    DirectXPage page;
    ASSERT_TRUE(page.Create(window, 640, 480, 16));
    EXPECT_TRUE(Platform::Test::Fullscreen().active);
    EXPECT_EQ(page.Window(), window);
    EXPECT_EQ(page.Depth(), 16u);
    EXPECT_EQ(page.FormatFlags(), 0xA0000000u);
    ASSERT_TRUE(page.LockBackBuffer());
    ASSERT_NE(page.Data(), nullptr);
    // 640 pixels of two bytes are the least a row can take. The surface may use longer rows, so
    // direct access has to step by Pitch().
    EXPECT_GE(page.Pitch(), 1280);
    page.Box(0, 0, 639, 479, page.MapColor(0x00FF00), true);
    page.PutPixel(639, 479, page.MapColor(0xFF0000), true);
    EXPECT_TRUE(page.UnlockBackBuffer());
    ASSERT_TRUE(page.GFXUpdate());
    const auto& picture = Platform::Test::Fullscreen().picture;
    EXPECT_EQ(picture.pixels[0], 0x00FF00u);
    EXPECT_EQ(picture.pixels[479 * 640 + 639], 0xFF0000u);
  }
  EXPECT_FALSE(Platform::Test::Fullscreen().active);
}

TEST_F(Pages, DirectXPageSettlesSixteenBitsByTheGreenMask) {
  struct Case {
    unsigned asked;
    DWORD green;
    unsigned depth, flags;
  } cases[] = {{16, 0x03E0, 15, 0xC0000000}, {16, 0x07E0, 16, 0xA0000000}, {15, 0x07E0, 15, 0xC0000000},
               {32, 0x07E0, 32, 0},          {24, 0x07E0, 24, 0},          {8, 0x07E0, 8, 0}};
  for (const auto& c : cases) {
    // The mask has to be in place before Create settles the layout. Only a request for 16 is open:
    // 0x03E0 turns it into 15 bits, 0x07E0 keeps 16. A request for 15 stays 15 even with the mask
    // 0x07E0.
    Platform::Test::SetGreenMask16(c.green);
    DirectXPage page;
    ASSERT_TRUE(page.Create(window, 640, 480, c.asked)) << c.asked;
    EXPECT_EQ(page.Depth(), c.depth);
    EXPECT_EQ(page.FormatFlags(), c.flags);
  }
}

TEST_F(Pages, DirectXPageRefusesOtherDepthsAndModes) {
  // The same object goes through each refusal, so the last Create also shows that the failed ones
  // left nothing in its way.
  DirectXPage page;
  EXPECT_FALSE(page.Create(window, 640, 480, 12));
  EXPECT_FALSE(Platform::Test::Fullscreen().active);
  EXPECT_FALSE(page.Create(window, 640, 300, 16));  // no display offers 640 by 300
  EXPECT_FALSE(Platform::Test::Fullscreen().active);
  EXPECT_FALSE(page.LockBackBuffer());  // no surfaces: no lock, no flip
  EXPECT_FALSE(page.GFXUpdate());
  EXPECT_TRUE(page.Create(window, 640, 480, 16));  // the level was given back: a later try works
}

TEST_F(Pages, DirectXPageWithoutPixelFormatTakesFifteenBits) {
  // Without the mode's pixel format the 16-bit page cannot tell 5-6-5 from
  // 5-5-5 and takes the safe one.
  Faults::Fail("IDirectDraw::GetDisplayMode", static_cast<DWORD>(DDERR_GENERIC));
  DirectXPage page;
  ASSERT_TRUE(page.Create(window, 640, 480, 16));
  EXPECT_EQ(page.Depth(), 15u);
  EXPECT_EQ(page.FormatFlags(), 0xC0000000u);
}

TEST_F(Pages, DirectXPageWithoutItsPaletteMinimisesTheWindow) {
  ShowWindow(window, SW_SHOW);
  Faults::Fail("IDirectDraw::CreatePalette", static_cast<DWORD>(DDERR_GENERIC));
  DirectXPage page;
  EXPECT_FALSE(page.Create(window, 640, 480, 8));
  EXPECT_TRUE(IsIconic(window));
}

TEST_F(Pages, FailuresLeaveTheirLines) {
  using Fault = std::function<void()>;
  auto lost = [] { Platform::DirectDrawTest::LoseSurfaces(); };
  // The last two arguments of Fail say how many calls fail and how many pass before that. After a
  // loss both surfaces are restored, so letting one Restore pass makes the back buffer's the one
  // that fails.
  auto backNotRestored = [lost] {
    lost();
    Faults::Fail("IDirectDrawSurface::Restore", static_cast<DWORD>(DDERR_GENERIC), 1, 1);  // primary first
  };
  auto failing = [](const char* call) { return [call] { Faults::Fail(call, static_cast<DWORD>(DDERR_GENERIC)); }; };
  struct Case {
    const char* what;
    Fault arm;
    bool lock;  // the step that fails: locking, or else flipping
    std::string line;
  } cases[] = {
      {"lock: back buffer not restored", backNotRestored, true,
       "Fehler: DirectXPage.GFXBegin Couldn\xB4t restore back Screen."},
      {"lock: any other result", failing("IDirectDrawSurface::Lock"), true,
       "Fehler: DirectXPage.GFXBegin Irgendwas ist nicht in Ordnung."},
      {"flip: back buffer not restored", backNotRestored, false,
       "Fehler: DirectXPage.GFXUpdate Couldn\xB4t restore back Screen."},
      {"flip: surfaces restored, frame lost", lost, false,
       "Fehler: DirectXPage.GFXUpdate Irgendwas ist nicht in Ordnung."},
      {"flip: any other result", failing("IDirectDrawSurface::Flip"), false,
       "Fehler: DirectXPage.GFXUpdate Irgendwas ist nicht in Ordnung."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DirectXPage page;
    ASSERT_TRUE(page.Create(window, 640, 480, 32));
    // Opened after Create and before the fault is armed, so the log holds what the failing step
    // writes. The comparison is with the whole list, so an extra line fails as well.
    RasterTest::LogLines log;
    c.arm();
    EXPECT_FALSE(c.lock ? page.LockBackBuffer() : page.GFXUpdate());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
    // A fault the step did not use up would otherwise hit the next case.
    Faults::ClearAll();
  }
  RasterTest::LogLines log;
  DirectXPage page;
  EXPECT_FALSE(page.Create(window, 640, 480, 12));
  GDIPage windowed;
  EXPECT_FALSE(windowed.Create(window, 640, 300, 3));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Fehler: DirectXPage.Create Unsupported Bit Depth.",
                                                   "GDIPage::Create Unsupported Bit Depth 3."}));
}

TEST_F(Pages, DirectXPageUndoesEveryFailedStep) {
  const char* calls[] = {
      "IDirectDraw::SetCooperativeLevel",       "IDirectDraw::SetDisplayMode", "IDirectDraw::CreateSurface",
      "IDirectDrawSurface::GetAttachedSurface", "IDirectDraw::GetCaps",        "IDirectDraw::CreatePalette",
      "IDirectDrawSurface::SetPalette"};
  for (const char* call : calls) {
    DirectXPage page;
    // One call fails per round, so Create stops at a different step each time and has to undo
    // whatever the earlier steps set up. Asking for 8 bits brings the palette steps into the
    // sequence.
    Faults::Fail(call, static_cast<DWORD>(DDERR_GENERIC));
    EXPECT_FALSE(page.Create(window, 640, 480, 8)) << call;
    EXPECT_FALSE(Platform::Test::Fullscreen().active) << call;
    Faults::ClearAll();
    // Nothing is left over: the next attempt on the same object succeeds.
    EXPECT_TRUE(page.Create(window, 640, 480, 8)) << call;
  }
}

TEST_F(Pages, DirectXPageWithoutDirectDrawShowsOneMessageBox) {
  // Two constructors and a Create run while DirectDrawCreate keeps failing, yet only one box may
  // appear for all of them.
  Faults::Fail("DirectDrawCreate", static_cast<DWORD>(DDERR_GENERIC), Faults::kAlways);
  {
    DirectXPage first;
    DirectXPage second;
    EXPECT_FALSE(first.Create(window, 640, 480, 16));
    ASSERT_EQ(Platform::Test::MessageBoxes().size(), 1u);
    // \xB4 is the acute accent in Windows-1252. The hex escape ends before the t, which is not a
    // hex digit.
    EXPECT_EQ(Platform::Test::MessageBoxes()[0].text, "Couldn\xB4t create DirectDraw Object.");
    EXPECT_EQ(Platform::Test::MessageBoxes()[0].caption, "Fehler/Error");
  }
  Faults::ClearAll();
  DirectXPage later;  // the pages are gone: the next page tries again
  EXPECT_TRUE(later.Create(window, 640, 480, 16));
}

TEST_F(Pages, DirectDrawObjectGoesWithTheLastPage) {
  auto first = std::make_unique<DirectXPage>();
  auto second = std::make_unique<DirectXPage>();
  // Two pages share one DirectDraw object. It has to outlive the page made first, because the
  // second is still using it in full-screen mode.
  EXPECT_EQ(Platform::DirectDrawTest::LiveObjects(), 1);
  ASSERT_TRUE(second->Create(window, 640, 480, 32));
  first.reset();
  EXPECT_EQ(Platform::DirectDrawTest::LiveObjects(), 1);
  EXPECT_TRUE(second->LockBackBuffer());  // still usable
  second->UnlockBackBuffer();
  EXPECT_TRUE(second->GFXUpdate());
  second.reset();
  EXPECT_EQ(Platform::DirectDrawTest::LiveObjects(), 0);
}

TEST_F(Pages, DirectXPageLockBrackets) {
  {
    DirectXPage page;
    ASSERT_TRUE(page.Create(window, 640, 480, 32));
    // Counts the calls that reach the surface, which tells a lock really taken from one that is
    // merely reported as held.
    Platform::Test::CallCounter locks("IDirectDrawSurface::Lock");
    page.GFXBegin();  // 32 bits: no lock needed
    page.GFXEnd();
    EXPECT_EQ(locks.Count(), 0u);
    EXPECT_TRUE(page.LockBackBuffer());
    EXPECT_TRUE(page.LockBackBuffer());
    // The second LockBackBuffer finds the lock held and answers true without another call to the
    // surface.
    EXPECT_EQ(locks.Count(), 1u);
    EXPECT_TRUE(page.UnlockBackBuffer());
    EXPECT_TRUE(page.UnlockBackBuffer());
  }
  DirectXPage sixteen;
  ASSERT_TRUE(sixteen.Create(window, 640, 480, 16));
  Platform::Test::CallCounter locks("IDirectDrawSurface::Lock");
  sixteen.GFXBegin();
  EXPECT_EQ(locks.Count(), 1u);
  sixteen.GFXEnd();
  ASSERT_TRUE(sixteen.LockBackBuffer());
  EXPECT_EQ(sixteen.BeginAccess(), 1);  // the main loop holds the lock: the bracket leaves it
  sixteen.GFXEnd();
  EXPECT_TRUE(sixteen.LockBackBuffer());
  // GFXBegin made the first call and the LockBackBuffer after that bracket the second. Had the
  // later GFXEnd released the lock, the LockBackBuffer just above would have made a third.
  EXPECT_EQ(locks.Count(), 2u);
  EXPECT_TRUE(sixteen.GFXUpdate() == false);  // a locked back buffer cannot flip
  sixteen.UnlockBackBuffer();
  EXPECT_TRUE(sixteen.GFXUpdate());
}

TEST_F(Pages, DirectXPageUploadsAChangedPaletteOnce) {
  DirectXPage page;
  ASSERT_TRUE(page.Create(window, 640, 480, 8));
  ::Palette colours(4);  // fewer entries than the page's 256: the rest are black
  colours.SetColor(2, 0xAA, 0xBB, 0xCC);
  page.SetPalette(colours);
  // Created after SetPalette, so the one upload it counts happens during the lock or flips that
  // follow. The second flip adds none because the palette has not changed again.
  Platform::Test::CallCounter uploads("IDirectDrawPalette::SetEntries");
  ASSERT_TRUE(page.LockBackBuffer());
  page.PutPixel(0, 0, 2, true);
  page.PutPixel(1, 0, 200, true);
  page.UnlockBackBuffer();
  EXPECT_TRUE(page.GFXUpdate());
  EXPECT_TRUE(page.GFXUpdate());
  EXPECT_EQ(uploads.Count(), 1u);
  // The frame flipped away is the one drawn before the second flip.
  const auto& picture = Platform::Test::Fullscreen().picture;
  page.LockBackBuffer();
  page.PutPixel(0, 0, 2, true);
  page.PutPixel(1, 0, 200, true);
  page.UnlockBackBuffer();
  page.GFXUpdate();
  EXPECT_EQ(picture.pixels[0], 0xAABBCCu);
  EXPECT_EQ(picture.pixels[1], 0u);
  ::Palette out(256);
  page.GetPalette(out);
  EXPECT_EQ(out.Red(2), 0xAA);
  EXPECT_EQ(out.Red(200), 0);
}

TEST_F(Pages, DirectXPageEightBitStartsWithTheRamp) {
  DirectXPage page;
  ASSERT_TRUE(page.Create(window, 640, 480, 8));
  ::Palette out(256);
  page.GetPalette(out);
  // The default entry i is (i, 0, i), checked here at 77.
  EXPECT_EQ(out.Red(77), 77);
  EXPECT_EQ(out.Green(77), 0);
  EXPECT_EQ(out.Blue(77), 77);
}

TEST_F(Pages, DirectXPageRestoresLostSurfaces) {
  DirectXPage page;
  ASSERT_TRUE(page.Create(window, 640, 480, 32));
  Platform::DirectDrawTest::LoseSurfaces();
  EXPECT_TRUE(page.LockBackBuffer());  // restored, then locked
  page.UnlockBackBuffer();
  // A lock can go on with restored surfaces, but a flip has lost the pixels it was to show. It
  // therefore restores them and answers false once, and the next flip works.
  Platform::DirectDrawTest::LoseSurfaces();
  EXPECT_FALSE(page.GFXUpdate());  // restored, but this frame is not shown
  EXPECT_TRUE(page.GFXUpdate());
  Platform::DirectDrawTest::LoseSurfaces();
  Faults::Fail("IDirectDrawSurface::Restore", static_cast<DWORD>(DDERR_GENERIC), 1, 1);  // the back buffer's
  EXPECT_FALSE(page.LockBackBuffer());
  // This arms a single failure, so one try fails and the next succeeds without anything being
  // reset in between.
  Faults::Fail("IDirectDrawSurface::Restore", static_cast<DWORD>(DDERR_GENERIC));  // the primary's
  EXPECT_FALSE(page.LockBackBuffer());
  EXPECT_TRUE(page.LockBackBuffer());
  page.UnlockBackBuffer();
}

TEST_F(Pages, DirectXPageStillDrawingRetriesAreCapped) {
  DirectXPage page;
  ASSERT_TRUE(page.Create(window, 640, 480, 32));
  Faults::Fail("IDirectDrawSurface::Lock", static_cast<DWORD>(DDERR_WASSTILLDRAWING), 3);
  EXPECT_TRUE(page.LockBackBuffer());  // a few retries get through
  page.UnlockBackBuffer();
  // A surface that stays busy must not hang the caller: the retries are limited, and the call then
  // gives up with false.
  Faults::Fail("IDirectDrawSurface::Lock", static_cast<DWORD>(DDERR_WASSTILLDRAWING), Faults::kAlways);
  EXPECT_FALSE(page.LockBackBuffer());  // ends, and the frame is dropped
  Faults::Fail("IDirectDrawSurface::Flip", static_cast<DWORD>(DDERR_WASSTILLDRAWING), Faults::kAlways);
  EXPECT_FALSE(page.GFXUpdate());
  // Giving up leaves the page usable: once the surface answers again, the same object flips.
  Faults::ClearAll();
  EXPECT_TRUE(page.GFXUpdate());
}

}  // namespace
