// The two ways a frame reaches the screen: the windowed path (a 640 by 300
// depth-15 page stretched into the window's picture, as the WM_PAINT handling
// does) and the full-screen path (a DirectDraw flip of a 640 by 480 back
// buffer, expanded into the full-screen picture), beside a memcpy of the
// picture they write. Each is measured with a frame that never changes (the
// rows it skips) and with one whose every row changed since the last present,
// the window's also with the frame that never changes painted as WM_PAINT
// paints it; the counter vs_memcpy is its median time over that of a memcpy
// of the picture it writes, timed in turn with it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Grafik/Image.h"
#include "SideBySide.h"
#include "platform/Windows.h"
#include "platform/testing/Display.h"

namespace {

// A memcpy of a 32-bit picture of width by height pixels.
class FrameCopy {
 public:
  FrameCopy(int width, int height)
      : bytes_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4), source_(bytes_, 0x5A), target_(bytes_) {
    benchmark::DoNotOptimize(source_.data());
  }
  void operator()() {
    std::memcpy(target_.data(), source_.data(), bytes_);
    benchmark::DoNotOptimize(target_.data());
    benchmark::ClobberMemory();
  }

 private:
  size_t bytes_;
  std::vector<std::uint8_t> source_, target_;
};

// The bytes of frame `frame` of a changing picture: every byte differs from
// the one in the same place of the frame before.
std::uint8_t PatternByte(size_t i, int frame) {
  return static_cast<std::uint8_t>(i * 7 + i / 1280 + static_cast<size_t>(frame));
}

// Second argument: 0, the frame never changes; 1, every row changed; 2, the
// frame never changes and is painted as WM_PAINT paints it (the page knows
// nothing was drawn on it since, and its rows are not compared again).
void PresentWindowedPage(benchmark::State& state) {
  setenv("PELVORA_HOST", "headless", 1);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "BenchPresent";
  RegisterClassA(&wc);
  const int scale = static_cast<int>(state.range(0));
  HWND window = CreateWindowExA(0, "BenchPresent", "", WS_POPUP, 0, 0, 640 * scale, 300 * scale, nullptr, nullptr,
                                nullptr, nullptr);
  Vek::Graphic::GDIPage page;
  page.Create(window, 640, 300, 16);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 640; ++x) page.PutPixel(x, y, static_cast<unsigned>((x * 7 + y * 13) & 0x7FFF), true);
  const bool changing = state.range(1) == 1;
  const bool painted = state.range(1) == 2;
  // Two frames that differ in every pixel, shown in turn.
  std::vector<std::uint16_t> frames[2];
  for (int f = 0; f < 2; ++f)
    for (size_t i = 0; i < 640 * 300; ++i)
      frames[f].push_back(static_cast<std::uint16_t>((i * 7 + i / 640 * 13 + f) & 0x7FFF));
  HDC dc = GetDC(window);
  page.Display(true, false, nullptr, dc, true);
  FrameCopy reference(640 * scale, 300 * scale);
  int frame = 0;
  Bench::SideBySide(
      state, "vs_memcpy",
      [&] {
        if (!changing) return;
        frame ^= 1;
        std::uint8_t* pixels = page.Data();
        for (int y = 0; y < 300; ++y)
          std::memcpy(pixels + static_cast<ptrdiff_t>(y) * page.Pitch(), frames[frame].data() + y * 640, 640 * 2);
      },
      [&] {
        if (painted) {
          InvalidateRect(window, nullptr, FALSE);
          page.Display(true, false, nullptr, nullptr, false);
        } else {
          page.Display(true, false, nullptr, dc, true);
        }
        benchmark::DoNotOptimize(Platform::Test::WindowPicture(window).pixels.data());
      },
      reference);
  ReleaseDC(window, dc);
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(window);
  UnregisterClassA("BenchPresent", nullptr);
}
BENCHMARK(PresentWindowedPage)->ArgsProduct({{1, 2}, {0, 1, 2}})->UseManualTime()->Unit(benchmark::kMicrosecond);

// What the presents are measured against: a memcpy of the 32-bit picture
// they write, 640 by 300 (the window), 1280 by 600 (the window at twice the
// page's size) or 640 by 480 (the full screen).
void MemcpyOfFrame(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1)) * 4;
  std::vector<std::uint8_t> source(bytes, 0x5A), target(bytes);
  benchmark::DoNotOptimize(source.data());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MemcpyOfFrame)->Args({640, 300})->Args({1280, 600})->Args({640, 480})->Unit(benchmark::kMicrosecond);

// Flip of a 640 by 480 flip chain at the given depth. Second argument: 0, the
// back buffer holds a pattern written once; 1, every row of the back buffer
// changed since the last flip.
void FlipFullscreen(benchmark::State& state) {
  setenv("PELVORA_HOST", "headless", 1);
  const int depth = static_cast<int>(state.range(0));
  HWND const window = reinterpret_cast<HWND>(0x7101);
  IDirectDraw* dd = nullptr;
  if (DirectDrawCreate(nullptr, &dd, nullptr) != DD_OK ||
      dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != DD_OK ||
      dd->SetDisplayMode(640, 480, static_cast<DWORD>(depth)) != DD_OK) {
    state.SkipWithError("no full-screen mode");
    if (dd) dd->Release();
    return;
  }
  DDSURFACEDESC d{};
  d.dwSize = sizeof(DDSURFACEDESC);
  d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.dwBackBufferCount = 1;
  d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  if (dd->CreateSurface(&d, &primary, nullptr) != DD_OK || primary->GetAttachedSurface(&caps, &back) != DD_OK) {
    state.SkipWithError("no flip chain");
    dd->Release();
    return;
  }
  IDirectDrawPalette* palette = nullptr;
  if (depth == 8) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
      entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr);
    primary->SetPalette(palette);
  }
  const bool changing = state.range(1) != 0;
  DDSURFACEDESC lock{};
  lock.dwSize = sizeof(DDSURFACEDESC);
  back->Lock(nullptr, &lock, 0, nullptr);
  back->Unlock(nullptr);
  const size_t bytes = static_cast<size_t>(lock.lPitch) * 480;
  std::vector<std::uint8_t> frames[2];
  for (int f = 0; f < 2; ++f)
    for (size_t i = 0; i < bytes; ++i) frames[f].push_back(PatternByte(i, f));
  auto fillBack = [&](int f) {
    back->Lock(nullptr, &lock, 0, nullptr);
    std::memcpy(lock.lpSurface, frames[f].data(), bytes);
    back->Unlock(nullptr);
  };
  // Both buffers of the chain get the pattern.
  for (int buffer = 0; buffer < 2; ++buffer) {
    fillBack(0);
    primary->Flip(nullptr, 0);
  }
  FrameCopy reference(640, 480);
  int frame = 0;
  Bench::SideBySide(
      state, "vs_memcpy",
      [&] {
        if (!changing) return;
        frame ^= 1;
        fillBack(frame);
      },
      [&] {
        primary->Flip(nullptr, 0);
        benchmark::DoNotOptimize(Platform::Test::Fullscreen().picture.pixels.data());
      },
      reference);
  state.SetItemsProcessed(state.iterations());
  if (palette) palette->Release();
  back->Release();
  primary->Release();
  dd->Release();
}
BENCHMARK(FlipFullscreen)->ArgsProduct({{8, 16, 32}, {0, 1}})->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
