#include "platform/testing/DirectDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/Windows.h"
#include "platform/internal/Display.h"
#include "platform/internal/PixelRows.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Display.h"

namespace {

HWND const kWindow = reinterpret_cast<HWND>(0x7101);

DDSURFACEDESC Desc() {
  DDSURFACEDESC d{};
  d.dwSize = sizeof(DDSURFACEDESC);
  return d;
}

class DirectDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Test::ResetDisplay();
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
  }
  void TearDown() override {
    if (dd) dd->Release();
    EXPECT_EQ(Platform::DirectDrawTest::LiveObjects(), 0);
    EXPECT_FALSE(Platform::Display::FullscreenState().active);
    Platform::Test::ResetDisplay();
  }
  // Exclusive mode, the mode and the flip chain, as a full-screen page sets them up.
  void Enter(int width, int height, int depth) {
    ASSERT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(depth)),
              DD_OK);
    MakeFlipChain();
  }
  // The primary surface with its back buffer, in the mode that is set.
  void MakeFlipChain() {
    DDSURFACEDESC d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
  }
  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
};

TEST_F(DirectDraw, ErrorValuesAreTheOnesCallersTestFor) {
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_SURFACELOST), 0x887601C2u);
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_WASSTILLDRAWING), 0x8876021Cu);
  IDirectDraw* other = nullptr;
  GUID driver{1, 2, 3, {4}};
  EXPECT_NE(DirectDrawCreate(&driver, &other, nullptr), DD_OK);
  EXPECT_EQ(other, nullptr);
}

TEST_F(DirectDraw, OnlyListedModesAreEntered) {
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 16), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  EXPECT_EQ(dd->SetDisplayMode(640, 300, 16), DDERR_INVALIDMODE);  // no display offers it
  EXPECT_EQ(dd->SetDisplayMode(640, 480, 12), DDERR_INVALIDMODE);
  EXPECT_FALSE(Platform::Display::FullscreenState().active);
  for (int depth : {8, 15, 16, 24, 32}) {
    EXPECT_EQ(dd->SetDisplayMode(640, 480, static_cast<DWORD>(depth)), DD_OK) << depth;
    const auto& fs = Platform::Display::FullscreenState();
    EXPECT_TRUE(fs.active);
    EXPECT_EQ(fs.window, kWindow);
    EXPECT_EQ(fs.mode.depth, depth);
    EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
    EXPECT_FALSE(fs.active);
  }
  EXPECT_EQ(dd->SetDisplayMode(1024, 768, 32), DD_OK);
  EXPECT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_NORMAL), DD_OK);  // gives the display back
  EXPECT_FALSE(Platform::Display::FullscreenState().active);
}

TEST_F(DirectDraw, ExclusiveModeBelongsToOneObject) {
  IDirectDraw* second = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &second, nullptr), DD_OK);
  EXPECT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  EXPECT_EQ(second->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(second->Release(), 0u);
}

TEST_F(DirectDraw, DisplayModeReportsThePixelLayout) {
  struct Case {
    int depth;
    DWORD greenSetting;
    DWORD bits, flags, green;
  } cases[] = {
      {8, 0x07E0, 8, DDPF_RGB | DDPF_PALETTEINDEXED8, 0},
      {15, 0x07E0, 16, DDPF_RGB, 0x03E0},
      {16, 0x07E0, 16, DDPF_RGB, 0x07E0},
      {16, 0x03E0, 16, DDPF_RGB, 0x03E0},  // a display whose 16-bit mode is 5-5-5
      {24, 0x07E0, 24, DDPF_RGB, 0x00FF00},
      {32, 0x07E0, 32, DDPF_RGB, 0x00FF00},
  };
  ASSERT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  for (const auto& c : cases) {
    Platform::Display::Current().greenMask16 = c.greenSetting;
    ASSERT_EQ(dd->SetDisplayMode(800, 600, static_cast<DWORD>(c.depth)), DD_OK);
    DDSURFACEDESC d = Desc();
    ASSERT_EQ(dd->GetDisplayMode(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 800u);
    EXPECT_EQ(d.dwHeight, 600u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, c.bits) << c.depth;
    EXPECT_EQ(d.ddpfPixelFormat.dwFlags, c.flags) << c.depth;
    EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, c.green) << c.depth;
  }
  DDSURFACEDESC wrong{};
  wrong.dwSize = 108;
  if (sizeof(DDSURFACEDESC) != 108) {
    EXPECT_EQ(dd->GetDisplayMode(&wrong), DDERR_INVALIDPARAMS);
  }
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
}

TEST_F(DirectDraw, FlipShowsTheBackBuffer) {
  Enter(640, 480, 16);
  DDSURFACEDESC d = Desc();
  RECT r{0, 0, 639, 479};
  ASSERT_EQ(back->Lock(&r, &d, 0, nullptr), DD_OK);
  ASSERT_NE(d.lpSurface, nullptr);
  EXPECT_GE(d.lPitch, 1280);
  EXPECT_EQ(back->Lock(&r, &d, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACEBUSY);  // not while drawing into it
  auto* pixels = static_cast<std::uint8_t*>(d.lpSurface);
  const std::uint16_t red = 0xF800, blue = 0x001F;
  std::memcpy(pixels, &red, 2);
  std::memcpy(pixels + d.lPitch * 479 + 2 * 639, &blue, 2);
  ASSERT_EQ(back->Unlock(nullptr), DD_OK);
  EXPECT_EQ(back->Unlock(nullptr), DDERR_NOTLOCKED);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  const auto& picture = Platform::Display::FullscreenState().picture;
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.pixels[0], 0xFF0000u);
  EXPECT_EQ(picture.pixels[479 * 640 + 639], 0x0000FFu);
  EXPECT_EQ(picture.pixels[1], 0u);
  EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
  back->Release();
}

TEST_F(DirectDraw, FramesOfEachDepthShowAsTheirColours) {
  // Two pixels of each layout: a full-strength colour and a mixed one, with
  // the expected picture colours (channels widened by repeating top bits).
  struct Case {
    int depth;
    DWORD green16;
    std::uint8_t bytes[8];
    std::uint32_t first, second;
  } cases[] = {
      {15, 0x07E0, {0x00, 0x7C, 0x21, 0x04}, 0xFF0000, 0x080808},
      {16, 0x07E0, {0xE0, 0x07, 0x21, 0x08}, 0x00FF00, 0x080408},
      {16, 0x03E0, {0xE0, 0x03, 0x21, 0x04}, 0x00FF00, 0x080808},  // a display whose 16-bit mode is 5-5-5
      {24, 0x07E0, {0x56, 0x34, 0x12, 0xFF, 0x00, 0x80}, 0x123456, 0x8000FF},
      {32, 0x07E0, {0x56, 0x34, 0x12, 0xAB, 0xFF, 0x00, 0x80, 0xCD}, 0x123456, 0x8000FF},  // the top byte is dropped
  };
  ASSERT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  for (const auto& c : cases) {
    Platform::Display::Current().greenMask16 = c.green16;
    ASSERT_EQ(dd->SetDisplayMode(640, 480, static_cast<DWORD>(c.depth)), DD_OK);
    MakeFlipChain();
    ASSERT_NE(back, nullptr);
    const int bytes = c.depth == 15 ? 2 : c.depth / 8;
    // Frame one: the pixels at the start of row 0 and the end of row 479.
    DDSURFACEDESC d = Desc();
    ASSERT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
    auto* pixels = static_cast<std::uint8_t*>(d.lpSurface);
    std::memcpy(pixels, c.bytes, static_cast<size_t>(2 * bytes));
    std::memcpy(pixels + 479 * d.lPitch + 638 * bytes, c.bytes, static_cast<size_t>(2 * bytes));
    back->Unlock(nullptr);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    const auto& picture = Platform::Display::FullscreenState().picture;
    ASSERT_EQ(picture.pixels.size(), 640u * 480u);
    EXPECT_EQ(picture.pixels[0], c.first) << c.depth;
    EXPECT_EQ(picture.pixels[1], c.second) << c.depth;
    EXPECT_EQ(picture.pixels[479 * 640 + 638], c.first) << c.depth;
    EXPECT_EQ(picture.pixels[479 * 640 + 639], c.second) << c.depth;
    EXPECT_EQ(picture.pixels[2], 0u) << c.depth;
    // Frame two is the untouched buffer: the picture holds none of frame one.
    const auto version = picture.version;
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_GT(picture.version, version);
    EXPECT_EQ(std::count(picture.pixels.begin(), picture.pixels.end(), 0u), 640 * 480) << c.depth;
    back->Release();
    primary->Release();
    primary = back = nullptr;
  }
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
}

TEST_F(DirectDraw, EightBitFramesShowThroughThePalette) {
  Enter(640, 480, 8);
  PALETTEENTRY entries[256] = {};
  entries[7] = {0x12, 0x34, 0x56, 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);
  entries[7] = {0xAA, 0xBB, 0xCC, 0};
  ASSERT_EQ(palette->SetEntries(0, 7, 1, &entries[7]), DD_OK);
  EXPECT_EQ(palette->SetEntries(0, 255, 2, entries), DDERR_INVALIDPARAMS);
  DDSURFACEDESC d = Desc();
  ASSERT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
  static_cast<std::uint8_t*>(d.lpSurface)[0] = 7;
  back->Unlock(nullptr);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(Platform::Display::FullscreenState().picture.pixels[0], 0xAABBCCu);
  // The surface holds its own reference; the one handed out can go.
  EXPECT_EQ(palette->Release(), 1u);
  back->Release();
}

// A flipped frame reaches the host with the rows that differ from the frame
// before; a frame that is the same again is not presented, and a new mode's
// first frame goes whole.
TEST_F(DirectDraw, FlippedFramesGiveTheHostTheRowsThatChanged) {
  Enter(640, 480, 16);
  std::vector<std::uint16_t> frame(640 * 480);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint16_t>(i * 7);
  // Each frame is drawn whole into the back buffer, as a game draws it.
  auto flip = [&] {
    DDSURFACEDESC d = Desc();
    EXPECT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
    for (int y = 0; y < 480; ++y)
      std::memcpy(static_cast<std::uint8_t*>(d.lpSurface) + y * d.lPitch, &frame[static_cast<size_t>(y) * 640], 1280);
    back->Unlock(nullptr);
    const size_t before = Platform::Test::HostPictures().size();
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
    const auto pictures = Platform::Test::HostPictures();
    std::vector<std::pair<int, int>> rows;
    if (pictures.size() > before)
      for (const auto& r : pictures.back().rows) rows.emplace_back(r.top, r.bottom);
    return rows;
  };
  using Rows = std::vector<std::pair<int, int>>;
  EXPECT_EQ(flip(), (Rows{{0, 480}}));
  EXPECT_EQ(flip(), Rows{}) << "the same frame again";
  frame[100 * 640 + 5] ^= 0x7FFF;
  frame[300 * 640 + 639] ^= 0x7FFF;
  EXPECT_EQ(flip(), (Rows{{100, 101}, {300, 301}}));
  const auto& picture = Platform::Display::FullscreenState().picture;
  EXPECT_EQ(picture.pixels[300 * 640 + 639], Platform::Pixels::From565(frame[300 * 640 + 639]));
  back->Release();
  primary->Release();
  primary = back = nullptr;
  // Another mode: its first frame goes whole, though it holds the same rows.
  ASSERT_EQ(dd->SetDisplayMode(640, 480, 15), DD_OK);
  MakeFlipChain();
  EXPECT_EQ(flip(), (Rows{{0, 480}}));
  back->Release();
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
}

// A flipped frame waits after it as a window's frame does: on a display
// that refreshes every 16 ms, one that shows nothing new waits for the
// refresh, or for the program's work when it told when that is due, and one
// that is presented waits for the work alone.
TEST_F(DirectDraw, AFlippedFrameWaitsForTheRefreshOrTheWorkDue) {
  Enter(640, 480, 16);
  constexpr int kNone = -1;
  constexpr std::uint64_t kRefresh = 16000000;
  const struct Case {
    const char* what;
    int dueMs;     // WakeForWorkAt this many ms from the start (kNone: not told)
    bool changes;  // the frame changes a pixel
    int waitedMs;  // where the clock is after the flip, from the start
  } cases[] = {
      {"the same frame, nothing due", kNone, false, 16},
      {"the same frame, work due", 30, false, 30},
      {"a new frame, work due", 30, true, 30},
      {"a new frame, nothing due", kNone, true, 0},
  };
  Platform::VirtualClock::SetRefreshPeriod(kRefresh);
  // The mode's first frame, the blank one the cases start from.
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  std::uint16_t value = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.changes) ++value;
    DDSURFACEDESC d = Desc();
    ASSERT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
    std::memset(d.lpSurface, 0, static_cast<size_t>(d.lPitch) * 480);
    std::memcpy(d.lpSurface, &value, sizeof value);
    back->Unlock(nullptr);
    // Each case starts at a refresh.
    const std::uint64_t start = (Platform::VirtualClock::UptimeNanoseconds() / kRefresh + 1) * kRefresh;
    Platform::VirtualClock::SetUptimeNanoseconds(start);
    if (c.dueMs != kNone) Platform::Windows::WakeForWorkAt(GetTickCount() + static_cast<DWORD>(c.dueMs));
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(Platform::VirtualClock::UptimeNanoseconds() - start, static_cast<std::uint64_t>(c.waitedMs) * 1000000);
  }
  Platform::VirtualClock::SetRefreshPeriod(0);
  back->Release();
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
}

TEST_F(DirectDraw, EveryPixelOfAnEightBitFrameShowsItsPaletteColour) {
  Enter(640, 480, 8);
  PALETTEENTRY entries[256];
  for (int i = 0; i < 256; ++i)
    entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i * 5), static_cast<BYTE>(255 - i), 0};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);
  // One frame of indices in every pair, flipped twice over; a change of
  // palette between the flips shows in the second.
  DDSURFACEDESC d = Desc();
  ASSERT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
  auto* indices = static_cast<std::uint8_t*>(d.lpSurface);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) indices[y * d.lPitch + x] = static_cast<std::uint8_t>(x * 13 + y * 7 + (x * y) / 64);
  std::vector<std::uint8_t> frame(indices, indices + 480 * d.lPitch);
  back->Unlock(nullptr);
  for (int flip = 0; flip < 2; ++flip) {
    if (flip == 1) {
      entries[200] = PALETTEENTRY{1, 2, 3, 0};
      ASSERT_EQ(palette->SetEntries(0, 200, 1, &entries[200]), DD_OK);
      // The frame goes back into the back buffer for the second flip.
      ASSERT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
      std::memcpy(d.lpSurface, frame.data(), frame.size());
      back->Unlock(nullptr);
    }
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    const auto& picture = Platform::Display::FullscreenState().picture;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const PALETTEENTRY& e = entries[frame[static_cast<size_t>(y * d.lPitch + x)]];
        const std::uint32_t expected = (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
        ASSERT_EQ(picture.pixels[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)], expected)
            << "flip " << flip << " at " << x << "," << y;
      }
  }
  palette->Release();
  back->Release();
}

// Frames of every depth whose rows change anywhere, in part or whole, or not
// at all, flipped one after another, with the palette's colours changed
// between some of the 8-bit ones: the picture shows every pixel of the frame
// as its layout widens it, the display shows the picture, and the host is
// given the rows that differ from the frame before (all of them after new
// colours).
TEST_F(DirectDraw, ChangingFramesShowEveryPixelAndGiveTheHostTheRowsThatChanged) {
  std::uint32_t seed = 2024;
  auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  using Rows = std::vector<std::pair<int, int>>;
  ASSERT_EQ(dd->SetCooperativeLevel(kWindow, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  for (const int depth : {8, 15, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, static_cast<DWORD>(depth)), DD_OK);
    MakeFlipChain();
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
      entries[i] = PALETTEENTRY{static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
    IDirectDrawPalette* palette = nullptr;
    if (depth == 8) {
      ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
      ASSERT_EQ(primary->SetPalette(palette), DD_OK);
    }
    const int bytes = depth == 15 ? 2 : depth / 8;
    const int rowBytes = 640 * bytes;
    DDSURFACEDESC d = Desc();
    ASSERT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
    back->Unlock(nullptr);
    const int pitch = d.lPitch;
    std::vector<std::uint8_t> frame(static_cast<size_t>(pitch) * 480), shown;
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(next(256));
    auto pixel = [&](const std::uint8_t* p) -> std::uint32_t {
      switch (depth) {
        case 8:
          return (std::uint32_t{entries[*p].peRed} << 16) | (std::uint32_t{entries[*p].peGreen} << 8) |
                 entries[*p].peBlue;
        case 15: return Platform::Pixels::From555((p[0] | p[1] << 8) & 0x7FFF);
        case 16: return Platform::Pixels::From565(p[0] | p[1] << 8);
        default: return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
      }
    };
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(step);
      bool newColours = step == 0;
      switch (next(6)) {
        case 0: break;  // the same frame again
        case 1:         // a byte of a few rows, anywhere in them
          for (int i = 1 + next(4); i > 0; --i) frame[static_cast<size_t>(next(480) * pitch + next(rowBytes))] ^= 0x21;
          break;
        case 2:  // the last byte of every row
          for (int y = 0; y < 480; ++y) frame[static_cast<size_t>(y * pitch + rowBytes - 1)] ^= 0x10;
          break;
        case 3:  // every byte of a band of rows
          for (int y = next(480), end = std::min(480, y + 1 + next(60)); y < end; ++y)
            for (int x = 0; x < rowBytes; ++x) frame[static_cast<size_t>(y * pitch + x)] += 1;
          break;
        case 4:  // rows from a place in them to their end
          for (int y = next(480), end = std::min(480, y + 1 + next(100)), from = next(rowBytes); y < end; ++y)
            for (int x = from; x < rowBytes; ++x) frame[static_cast<size_t>(y * pitch + x)] ^= 0x5A;
          break;
        default:  // new colours (at 8 bits; else the same frame again)
          if (depth == 8) {
            const int i = next(256);
            entries[i].peGreen = static_cast<BYTE>(entries[i].peGreen + 1);
            ASSERT_EQ(palette->SetEntries(0, static_cast<DWORD>(i), 1, &entries[i]), DD_OK);
            newColours = true;
          }
          break;
      }
      ASSERT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
      std::memcpy(d.lpSurface, frame.data(), frame.size());
      back->Unlock(nullptr);
      const auto& picture = Platform::Display::FullscreenState().picture;
      const std::uint64_t presents = picture.presents;
      ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
      Rows expected;
      for (int y = 0; y < 480; ++y) {
        const bool changed = newColours ||
                             std::memcmp(&frame[static_cast<size_t>(y * pitch)], &shown[static_cast<size_t>(y * pitch)],
                                         static_cast<size_t>(rowBytes)) != 0;
        if (!changed) continue;
        if (!expected.empty() && expected.back().second == y)
          ++expected.back().second;
        else
          expected.emplace_back(y, y + 1);
      }
      shown = frame;
      Rows given;
      if (picture.presents > presents) {
        const auto pictures = Platform::Test::HostPictures();
        for (const auto& r : pictures.back().rows) given.emplace_back(r.top, r.bottom);
      }
      EXPECT_EQ(given, expected);
      std::vector<std::uint32_t> widened(640 * 480);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          widened[static_cast<size_t>(y * 640 + x)] = pixel(&frame[static_cast<size_t>(y * pitch + x * bytes)]);
      ASSERT_EQ(picture.pixels, widened);
      ASSERT_EQ(Platform::Test::HostShows(kWindow, true), widened);
    }
    if (palette) palette->Release();
    back->Release();
    primary->Release();
    primary = back = nullptr;
  }
  EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
}

TEST_F(DirectDraw, LostSurfacesWaitForRestore) {
  Enter(640, 480, 32);
  Platform::DirectDrawTest::LoseSurfaces();
  DDSURFACEDESC d = Desc();
  EXPECT_EQ(back->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Restore(), DD_OK);
  EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);  // the back buffer is still lost
  EXPECT_EQ(back->Restore(), DD_OK);
  EXPECT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
  back->Unlock(nullptr);
  EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
  back->Release();
}

TEST_F(DirectDraw, ReleasingTheObjectReleasesWhatItMade) {
  Enter(640, 480, 8);
  PALETTEENTRY entries[256] = {};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  primary->SetPalette(palette);
  EXPECT_EQ(dd->AddRef(), 2u);
  EXPECT_EQ(dd->Release(), 1u);
  EXPECT_TRUE(Platform::Display::FullscreenState().active);
  EXPECT_EQ(dd->Release(), 0u);  // surfaces and palette go too (the sanitizer sees no leak)
  dd = nullptr;
}

TEST_F(DirectDraw, ReleasingThePrimaryReleasesItsBackBuffer) {
  Enter(640, 480, 24);
  back->Release();
  EXPECT_EQ(primary->Release(), 0u);
  DDSURFACEDESC d = Desc();
  d.dwFlags = DDSD_CAPS;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP;
  IDirectDrawSurface* again = nullptr;
  EXPECT_EQ(dd->CreateSurface(&d, &again, nullptr), DDERR_INVALIDPARAMS);  // flipping needs a back buffer
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.dwBackBufferCount = 1;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  EXPECT_EQ(dd->CreateSurface(&d, &again, nullptr), DD_OK);
  IDirectDrawSurface* extra = nullptr;
  EXPECT_EQ(dd->CreateSurface(&d, &extra, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(again->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(again->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
}

}  // namespace

#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

namespace {

TEST_F(DirectDraw, InjectedFailuresAnswerTheArmedResult) {
  IDirectDraw* other = nullptr;
  Platform::Faults::Fail("DirectDrawCreate", static_cast<DWORD>(DDERR_GENERIC));
  EXPECT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DDERR_GENERIC);
  EXPECT_EQ(other, nullptr);
  Enter(640, 480, 32);
  Platform::Faults::Fail("IDirectDrawSurface::Lock", static_cast<DWORD>(DDERR_WASSTILLDRAWING), 2);
  DDSURFACEDESC d = Desc();
  EXPECT_EQ(back->Lock(nullptr, &d, 0, nullptr), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(back->Lock(nullptr, &d, 0, nullptr), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(back->Lock(nullptr, &d, 0, nullptr), DD_OK);
  back->Unlock(nullptr);
  back->Release();
  Platform::Faults::ClearAll();
}

}  // namespace
