// What the end-to-end programs share that ask their window on the X display
// to close, as a window manager does for the close button: the request, a
// count of X errors instead of an end of the program, and the picture that
// makes the host show the window.
#pragma once

#include <X11/Xlib.h>

#include <atomic>

#include "platform/Windows.h"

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

}  // namespace E2E
