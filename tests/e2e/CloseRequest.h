// What the end-to-end programs share that ask their window on the X display
// to close, as a window manager does for the close button: the request, a
// count of X errors instead of an end of the program, and the picture that
// makes the host show the window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Windows.h"

#include <X11/Xlib.h>

namespace E2E {

inline std::atomic<int>& XErrors() {
  static std::atomic<int> errors{0};
  return errors;
}

// Windows may go while requests are sent: their errors are counted.
inline int CountXError(Display*, XErrorEvent*) {
  ++XErrors();
  return 0;
}

// A connection of its own to the X display, its errors counted; null when
// there is none.
inline Display* OpenCountingErrors() {
  Display* display = XOpenDisplay(nullptr);
  if (display) XSetErrorHandler(CountXError);
  return display;
}

// The X window at or below `parent` whose name is `title`; 0 when there is
// none.
inline Window FindByName(Display* display, Window parent, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, parent, &name) && name) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return parent;
  }
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindByName(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// The top-level window named `title`, looked for until it shows or
// `timeout` has passed; 0 when it did not show.
inline Window WaitForWindow(Display* display, const char* title, std::chrono::steady_clock::duration timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  Window window = 0;
  while (!(window = FindByName(display, DefaultRootWindow(display), title)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return window;
}

// WM_DELETE_WINDOW to the window, flushed to the server.
inline void RequestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

// Answers WM_PAINT with a white client area: the host shows a window once it
// has a picture.
inline void PaintWhite(HWND hwnd) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EndPaint(hwnd, &paint);
}

// A shown 320 by 240 top-level window of a class of its own; null when it
// cannot be made.
inline HWND ShowWindowOfClass(WNDPROC procedure, const char* className, const char* title) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = className;
  if (!RegisterClassA(&wc)) return nullptr;
  HWND window = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                                nullptr);
  if (window) ShowWindow(window, SW_SHOWNORMAL);
  return window;
}

}  // namespace E2E
