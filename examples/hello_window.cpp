// Opens a window through the platform layer and shows a line of text on a
// page of the graphics library. The layer runs on the host that the
// environment setting PELVORA_HOST names ("headless": no display, the
// picture stays in memory), else on the real one. The window stays SECONDS
// seconds (by default it is shown once), or until it is closed.
//
//   hello_window [SECONDS]
#include <cstdio>
#include <cstdlib>

#include "Common/Grafik/GDIPage.h"
#include "platform/Start.h"
#include "platform/Windows.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 80;
constexpr char kText[] = "Hello from Pelvora";

Vek::Graphic::GDIPage* g_page = nullptr;  // what the window shows

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (!g_page) break;
      g_page->Display(true, false, nullptr, nullptr, false);  // copies the page in, validates the window
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long seconds = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
  // The host starts here; when it cannot, the layer writes why.
  if (!Platform::Start()) return 1;

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "HelloWindow";
  if (!RegisterClassA(&windowClass)) return 1;
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Hello", WS_OVERLAPPEDWINDOW, 0, 0,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNORMAL);

  // The page, a 32-bit picture of the window's client area: filled by the
  // graphics library, the text drawn on it through its device context.
  Vek::Graphic::GDIPage page;
  if (!page.Create(window, kWidth, kHeight, 32)) return 1;
  const unsigned background = page.MapColor(0x203060);
  page.Box(0, 0, kWidth - 1, kHeight - 1, background, true);
  HDC dc = page.GetDC();
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 16, 30, kText, sizeof kText - 1);
  int drawn = 0;  // the pixels the text changed
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) drawn += page.GetPixel(x, y) != background;

  g_page = &page;
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);

  // Messages until the time is up or the window is closed.
  const DWORD end = GetTickCount() + static_cast<DWORD>(seconds * 1000);
  bool open = true;
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) open = false;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (open) Sleep(10);
  } while (open && static_cast<int>(end - GetTickCount()) > 0);
  g_page = nullptr;
  if (open) DestroyWindow(window);

  std::printf("showed \"%s\": %d pixels of text\n", kText, drawn);
  return drawn > 0 ? 0 : 1;
}
