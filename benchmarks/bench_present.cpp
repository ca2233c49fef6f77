// The two ways a frame reaches the screen: the windowed path (a 640 by 300
// depth-15 page stretched into the window's picture, as the WM_PAINT handling
// does) and the full-screen path (a DirectDraw flip of a 640 by 480 back
// buffer, expanded into the full-screen picture), beside a memcpy of the
// picture they write.
#include "Common/Grafik/Image.h"
#include "platform/Windows.h"
#include "platform/testing/Display.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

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
  HDC dc = GetDC(window);
  for (auto _ : state) {
    page.Display(true, false, nullptr, dc, true);
    benchmark::DoNotOptimize(Platform::Test::WindowPicture(window).pixels.data());
  }
  ReleaseDC(window, dc);
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(window);
  UnregisterClassA("BenchPresent", nullptr);
}
BENCHMARK(PresentWindowedPage)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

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

// Flip of a 640 by 480 flip chain at the given depth; the back buffer holds a
// pattern written once.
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
  // Both buffers of the chain get the pattern.
  for (int buffer = 0; buffer < 2; ++buffer) {
    DDSURFACEDESC lock{};
    lock.dwSize = sizeof(DDSURFACEDESC);
    back->Lock(nullptr, &lock, 0, nullptr);
    auto* bytes = static_cast<std::uint8_t*>(lock.lpSurface);
    for (std::size_t i = 0; i < static_cast<std::size_t>(lock.lPitch) * 480; ++i)
      bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 1280);
    back->Unlock(nullptr);
    primary->Flip(nullptr, 0);
  }
  for (auto _ : state) {
    primary->Flip(nullptr, 0);
    benchmark::DoNotOptimize(Platform::Test::Fullscreen().picture.pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
  if (palette) palette->Release();
  back->Release();
  primary->Release();
  dd->Release();
}
BENCHMARK(FlipFullscreen)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
