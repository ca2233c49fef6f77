// Frames drawn with GDI calls into a window's DC on the SDL host: a frame of
// ten TextOutA calls beside a frame of one, each frame ended by a pump of the
// messages as a game's loop does. The presents follow the display's refresh,
// so a frame costs about one refresh however many calls drew it.
//
// Frames of a page shown through the window's paint, as the 2D frame shows
// its windowed page: a plain one beside one whose program also draws into the
// window's DC while it draws the frame, before or after the page's paint.
// Either frame reaches the screen once, so both cost about one refresh.
//
// Needs a display: xvfb-run -a build/release/benchmarks/bench_sdl_window
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "Common/Grafik/GDIPage.h"
#include "platform/Start.h"
#include "platform/Windows.h"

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

bool SdlHostStarted(benchmark::State& state) {
  if (Platform::Start("sdl")) return true;
  state.SkipWithError("the SDL host did not start (no display?)");
  return false;
}

// A shown window of its own class, of that outer size.
HWND OpenWindow(const char* className, WNDPROC procedure, DWORD style, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, "bench", style | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

void BM_WindowFrameOfTextOutCalls(benchmark::State& state) {
  if (!SdlHostStarted(state)) return;
  HWND window = OpenWindow("BenchSdlWindow", Procedure, WS_OVERLAPPEDWINDOW, 640, 300);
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

Vek::Graphic::GDIPage* g_page = nullptr;
bool g_drawAfterPaint = false;

void DrawIntoWindowDC(HWND hwnd, int frame) {
  HDC dc = GetDC(hwnd);
  char line[32];
  const int n = std::snprintf(line, sizeof line, "frame %d", frame);
  TextOutA(dc, 8, 8, line, n);
  ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK PageProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (g_page != nullptr)
    g_page->Display(true, false, nullptr, nullptr, false);
  else
    ValidateRect(hwnd, nullptr);
  if (g_drawAfterPaint) DrawIntoWindowDC(hwnd, 0);
  return 0;
}

// Arg 0: the page alone; 1: window-DC drawing while the frame is drawn;
// 2: window-DC drawing once the paint has copied the page.
void BM_PageFrameWithWindowDrawing(benchmark::State& state) {
  if (!SdlHostStarted(state)) return;
  RECT outer{0, 0, 640, 300};
  AdjustWindowRectEx(&outer, WS_CAPTION | WS_SYSMENU, FALSE, 0);
  HWND window = OpenWindow("BenchSdlPage", PageProcedure, WS_CAPTION | WS_SYSMENU, outer.right - outer.left,
                           outer.bottom - outer.top);
  Vek::Graphic::GDIPage page;
  page.Create(window, 640, 300, 16);
  g_page = &page;
  const int drawing = static_cast<int>(state.range(0));
  g_drawAfterPaint = drawing == 2;
  PumpMessages();
  int frame = 0;
  for (auto _ : state) {
    page.Box(0, 0, 639, 299, page.MapColor(static_cast<unsigned>(frame * 0x010203) & 0xFFFFFF), false);
    if (drawing == 1) DrawIntoWindowDC(window, frame);
    InvalidateRect(window, nullptr, FALSE);
    PumpMessages();
    ++frame;
  }
  g_page = nullptr;
  g_drawAfterPaint = false;
  DestroyWindow(window);
  PumpMessages();
  UnregisterClassA("BenchSdlPage", nullptr);
}
BENCHMARK(BM_PageFrameWithWindowDrawing)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
