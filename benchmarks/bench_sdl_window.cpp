// Frames drawn with GDI calls into a window's DC on the SDL host: a frame of
// ten TextOutA calls beside a frame of one, each frame ended by a pump of the
// messages as a game's loop does. The presents follow the display's refresh,
// so a frame costs about one refresh however many calls drew it.
//
// Needs a display: xvfb-run -a build/release/benchmarks/bench_sdl_window
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "platform/Start.h"
#include "platform/Windows.h"
#include "platform/host/Host.h"

namespace {

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void BM_WindowFrameOfTextOutCalls(benchmark::State& state) {
  if (!Platform::Start("sdl") || std::strcmp(Platform::Host::Current().Name(), "sdl") != 0) {
    state.SkipWithError("the SDL host did not start (no display?)");
    return;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = Procedure;
  wc.lpszClassName = "BenchSdlWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "BenchSdlWindow", "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 300,
                                nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetDC(window);
  SetBkMode(dc, OPAQUE);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  // The window is shown with its first picture.
  TextOutA(dc, 0, 0, "start", 5);
  PumpMessages();
  const int calls = static_cast<int>(state.range(0));
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < calls; ++i) {
      char line[32];
      const int n = std::snprintf(line, sizeof line, "frame %d line %d", frame, i);
      TextOutA(dc, 8, 12 * i, line, n);
    }
    PumpMessages();
    ++frame;
  }
  ReleaseDC(window, dc);
  DestroyWindow(window);
  PumpMessages();
  UnregisterClassA("BenchSdlWindow", nullptr);
}
BENCHMARK(BM_WindowFrameOfTextOutCalls)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
