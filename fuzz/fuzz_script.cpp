// The headless host's input script (the file PELVORA_SCRIPT names): the input
// is written to a file, read as the script of a run, and a script that reads
// is played for a few steps of a small window's loop; the window then goes,
// which ends the run: the frames asked for so far and run.txt are written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/HeadlessStart.h"
#include "platform/Windows.h"
#include "platform/testing/Reset.h"
#include "platform/testing/ScriptedRun.h"
#include "platform/testing/TempFolder.h"

namespace {

// The window paints its picture as a program does: each paint presents it,
// and each present is a step of the run.
LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT all{0, 0, 64, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

void Pump() {
  MSG msg;
  for (int i = 0; i < 64 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  static Platform::Test::TempFolder folder;  // removed at exit
  static const bool settings = [] {
    setenv("PELVORA_SCRIPT", (folder.Host() + "/input.script").c_str(), 1);
    setenv("PELVORA_FRAMES", (folder.Host() + "/frames").c_str(), 1);
    return true;
  }();
  (void)settings;
  if (!folder.WriteFile("input.script", std::string(reinterpret_cast<const char*>(data), size))) return 0;
  const std::string told = folder.Host() + "/frames/run.txt";
  std::remove(told.c_str());
  if (!Platform::Test::BeginScriptedRun()) return 0;

  WNDCLASSA wc{};
  wc.lpfnWndProc = &Procedure;
  wc.lpszClassName = "FuzzScript";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "FuzzScript", "script", WS_OVERLAPPEDWINDOW, 0, 0, 64, 48, nullptr, nullptr, nullptr,
                                nullptr);
  if (window == nullptr) __builtin_trap();
  ShowWindow(window, SW_SHOW);
  for (int step = 0; step < 6 && IsWindow(window); ++step) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    Pump();
  }
  if (IsWindow(window)) DestroyWindow(window);
  if (std::FILE* f = std::fopen(told.c_str(), "rb")) {
    std::fclose(f);
  } else {
    __builtin_trap();  // the run ends with its window, and tells how
  }
  Platform::Test::ResetLayer();
  return 0;
}
