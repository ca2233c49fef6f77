// A window for tests that need one and nothing of what it does: its class,
// registered under the given name, has DefWindowProcA as its procedure.
#pragma once

#include "platform/Window.h"

namespace TestSupport {

// Null when the class cannot be registered (a class of that name exists) or
// the window cannot be made.
inline HWND PlainWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = className;
  if (RegisterClassA(&wc) == 0) return nullptr;
  return CreateWindowExA(0, className, title, style, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace TestSupport
