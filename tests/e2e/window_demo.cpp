// A small program for the end-to-end window test: it runs on the real host,
// shows known pictures and waits at each one until the driver has read the
// screen back.
//
//   e2e_window_demo windowed   DIR   the windowed picture
//   e2e_window_demo fullscreen DIR   the windowed picture, the full-screen
//                                    picture, then the windowed one again
//
// At each step it writes DIR/ready-<step> (holding the window title) once the
// picture is presented and keeps pumping messages until DIR/go-<step> exists.
// Exit code 0 on success, 77 when the program was built without the real
// host, 1 with a message on any failure.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/Grafik/Image.h"
#include "platform/Windows.h"
#include "tests/e2e/DemoSteps.h"
#include "tests/e2e/Pictures.h"
#include "tests/e2e/SdlOnly.h"

namespace {

using Vek::Graphic::DirectXPage;
using Vek::Graphic::GDIPage;
namespace fs = std::filesystem;
namespace Pictures = E2E::Pictures;

constexpr auto kStepTimeout = std::chrono::seconds(60);
constexpr auto kQuitTimeout = std::chrono::seconds(10);

GDIPage* g_page = nullptr;  // what WM_PAINT shows, when windowed
bool g_destroyed = false;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      if (!g_page) break;
      g_page->Display(true, false, nullptr, nullptr, false);
      return 0;
    case WM_DESTROY:
      g_destroyed = true;
      PostQuitMessage(3);
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int Fail(const char* what) {
  std::fprintf(stderr, "e2e_window_demo: %s\n", what);
  return 1;
}

// Dispatches what is queued; false once WM_QUIT came.
bool PumpOnce(int* quitCode = nullptr) {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      if (quitCode) *quitCode = static_cast<int>(msg.wParam);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

HICON MakeIcon() {
  E2E::RegisterIcon(u"E2EICON");
  return LoadIconA(GetModuleHandleA(nullptr), "E2EICON");
}

bool Hold(const fs::path& dir, const char* step) {
  return E2E::Hold(
      dir, step, [] { return PumpOnce() && !g_destroyed; }, kStepTimeout);
}

bool ShowWindowed(HWND window, std::unique_ptr<GDIPage>& page) {
  page = std::make_unique<GDIPage>();
  if (!page->Create(window, Pictures::kWindowWidth, Pictures::kWindowHeight, Pictures::kWindowDepth)) return false;
  E2E::DrawCells(*page, Pictures::Windowed());
  g_page = page.get();
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  return PumpOnce();
}

bool ShowFullscreen(HWND window, DirectXPage& page) {
  if (!page.Create(window, Pictures::kFullscreenWidth, Pictures::kFullscreenHeight, Pictures::kFullscreenDepth))
    return false;
  if (!page.LockBackBuffer()) return false;
  E2E::DrawCells(page, Pictures::Fullscreen());
  page.UnlockBackBuffer();
  return page.GFXUpdate() && PumpOnce();
}

int Run(bool fullscreen, const fs::path& dir) {
  // The layer's start says why it could not start (the program then ends
  // with 1, as a game would).
  if (!Platform::Start()) return 1;
  if (!Platform::Start("sdl")) return Fail("the SDL host did not start");
  // The screen metrics are those of the real screen (the driver tells its
  // size), from the first call of each.
  if (const char* screen = std::getenv("E2E_SCREEN")) {
    HDC desktop = GetDC(nullptr);
    const std::string caps = std::to_string(GetDeviceCaps(desktop, HORZRES)) + "x" +
                             std::to_string(GetDeviceCaps(desktop, VERTRES));
    ReleaseDC(nullptr, desktop);
    const std::string metrics = std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                                std::to_string(GetSystemMetrics(SM_CYSCREEN));
    if (caps != screen) return Fail("GetDeviceCaps does not tell the size of the screen");
    if (metrics != screen) return Fail("the screen metrics are not those of the screen");
  }

  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hIcon = MakeIcon();
  if (!wc.hIcon) return Fail("LoadIconA did not find the icon");
  wc.lpszClassName = "PelvoraE2EWindow";
  if (!RegisterClassA(&wc)) return Fail("RegisterClassA failed");

  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, Pictures::kWindowWidth, Pictures::kWindowHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND window = CreateWindowExA(0, wc.lpszClassName, Pictures::kTitle, style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
  if (!window) return Fail("CreateWindowExA failed");
  ShowWindow(window, SW_SHOWNORMAL);

  std::unique_ptr<GDIPage> page;
  if (!ShowWindowed(window, page)) return Fail("the windowed page could not be shown");
  if (!Hold(dir, "windowed")) return Fail("no go-ahead for the windowed picture");

  if (fullscreen) {
    // A switch always replaces the page.
    g_page = nullptr;
    page.reset();
    {
      DirectXPage full;
      if (!ShowFullscreen(window, full)) return Fail("the full-screen page could not be shown");
      if (!Hold(dir, "fullscreen")) return Fail("no go-ahead for the full-screen picture");
    }
    if (!ShowWindowed(window, page)) return Fail("the windowed page could not be shown again");
    if (!Hold(dir, "back")) return Fail("no go-ahead for the windowed picture after full-screen");
  }

  DestroyWindow(window);
  g_page = nullptr;
  page.reset();
  int quitCode = -1;
  const auto until = std::chrono::steady_clock::now() + kQuitTimeout;
  while (PumpOnce(&quitCode)) {
    if (std::chrono::steady_clock::now() > until) return Fail("no WM_QUIT after DestroyWindow");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (quitCode != 3) return Fail("WM_QUIT carried the wrong code");
  if (IsWindow(window)) return Fail("the window outlived DestroyWindow");
  if (!UnregisterClassA(wc.lpszClassName, nullptr)) return Fail("UnregisterClassA failed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (E2E::BuiltWithoutSdl("e2e_window_demo")) return E2E::kSkipped;
  if (argc != 3 || (std::strcmp(argv[1], "windowed") != 0 && std::strcmp(argv[1], "fullscreen") != 0)) {
    std::fprintf(stderr, "usage: e2e_window_demo windowed|fullscreen DIR\n");
    return 2;
  }
  return Run(std::strcmp(argv[1], "fullscreen") == 0, argv[2]);
}
