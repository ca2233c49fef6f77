// The windowed path of every frame: a 640 by 300 depth-15 page stretched into
// the window's picture, as the WM_PAINT handling does.
#include "Common/Grafik/Image.h"
#include "platform/internal/Display.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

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
    benchmark::DoNotOptimize(Platform::Display::FindWindowSurface(window)->pixels.data());
  }
  ReleaseDC(window, dc);
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(window);
  UnregisterClassA("BenchPresent", nullptr);
}
BENCHMARK(PresentWindowedPage)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
