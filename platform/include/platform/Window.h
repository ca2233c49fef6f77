// Windows of this process: window classes, creation and destruction, lookup,
// messages and the default window procedure.
//
// Message order: CreateWindowExA sends WM_NCCREATE, WM_NCCALCSIZE and
// WM_CREATE before it returns; DestroyWindow sends WM_DESTROY, destroys the
// children, then sends WM_NCDESTROY. Window handles are never reused, so a
// stale handle is reliably invalid (IsWindow answers FALSE).
#pragma once

#include "platform/Messages.h"
#include "platform/Types.h"

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                             WS_MAXIMIZEBOX;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;  // the raised outer edge: part of every frame, adds no size
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;

// GetWindowLongPtrA / SetWindowLongPtrA indices; 0 and up address the
// window's extra bytes (WNDCLASSA::cbWndExtra).
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;

// PeekMessageA options.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
using LPWNDCLASSA = WNDCLASSA*;

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCTA = CREATESTRUCTA*;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

// A class name may also be given as its atom (MAKEINTATOM).
inline LPCSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(atom)); }

// Classes: names compare without regard to ASCII letter case. Registering a
// taken name fails with ERROR_CLASS_ALREADY_EXISTS; a class with windows
// cannot be unregistered (ERROR_CLASS_HAS_WINDOWS).
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// A window made with WS_VISIBLE is shown after WM_CREATE as by
// ShowWindow(SW_SHOW) (its style holds WS_VISIBLE from then on).
// Fails (null) with ERROR_CANNOT_FIND_WND_CLASS for an unknown class,
// ERROR_INVALID_WINDOW_HANDLE for a bad parent, or when the procedure answers
// WM_NCCREATE with FALSE or WM_CREATE with -1 (the window is destroyed again).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// Finds a top-level window of this process by class and/or title (either may
// be null; both compare without regard to ASCII letter case), the most
// recently created first.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);

// Calls the window's procedure at once and answers its result; 0 with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The calling thread's queue of posted messages. A null window posts a
// message for the thread itself.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Takes (PM_REMOVE) or looks at the next message for the window (null: any)
// in the filter's range (0, 0: any): posted messages first, then WM_QUIT,
// then WM_PAINT; each call is one pass of the host's events.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg);
// Takes the next message as PeekMessageA does, waiting for the host's events
// while none is there; FALSE for WM_QUIT. A host event handled by messages
// sent to a window procedure, with nothing posted (the window activated,
// minimised or restored), ends the wait with an empty message (WM_NULL), so
// the caller looks at once at what changed; so does a host that has nothing
// more to report (the headless one once its script is done), instead of
// blocking for ever.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
LRESULT DispatchMessageA(const MSG* msg);

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
// Answers the previous value.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);

HWND GetParent(HWND hwnd);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
