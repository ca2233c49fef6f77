// The process's table of window classes and windows, shared by the platform
// files that work on windows. Not for code outside platform/.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace Platform::Windows {

struct WindowClass {
  ATOM atom = 0;
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int windowExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int windows = 0;  // live windows of this class
};

struct Window {
  HWND handle = nullptr;
  WindowClass* windowClass = nullptr;
  WNDPROC proc = nullptr;  // starts as the class's; GWLP_WNDPROC changes it
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // outer rectangle, in parent (or screen) coordinates
  HWND parent = nullptr;
  std::vector<HWND> children;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;  // WNDCLASSA::cbWndExtra bytes
  bool destroying = false;  // DestroyWindow has begun; still valid until WM_NCDESTROY returns
};

class Table {
 public:
  // Never destroyed: windows may still be reached during process exit.
  static Table& Instance();

  WindowClass* FindClass(LPCSTR nameOrAtom);
  WindowClass* AddClass(const WNDCLASSA& wc);
  void RemoveClass(WindowClass* wc);

  // The live window of a handle, or null. Look the window up again after
  // every call into a window procedure: the procedure may have destroyed it.
  Window* Find(HWND hwnd);
  Window& Add(WindowClass& wc);
  void Remove(HWND hwnd);

  // Live windows, oldest first.
  std::vector<HWND> Handles() const;

  std::map<std::string, std::unique_ptr<WindowClass>> classes;  // by lower-case name
  std::map<ULONG_PTR, std::unique_ptr<Window>> windows;         // by handle value
  ATOM nextAtom = 0xC000;
};

// The live window of a handle; for none, null with ERROR_INVALID_WINDOW_HANDLE
// set, as the calls that take a window answer a stale or made-up handle.
Window* FindOrFail(HWND hwnd);

// Hands one message to the window's current procedure (recording it for the
// test capture). 0 when the window does not exist.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// How many times a window procedure was called (by CallWindowProcA, which
// every message handed to a procedure goes through).
unsigned long& TheProcedureCalls();

// The calling thread's posted messages.
std::deque<MSG>& ThreadQueue();

// What the window manager (WindowManager.cpp) keeps beside the table.
struct WindowExtra {
  bool needsPaint = false;
  bool erase = false;
  RECT update{};
  RECT normal{};  // the restored outer rectangle while minimised
};
struct ManagerState {
  std::map<HWND, WindowExtra> extra;
  HWND active = nullptr;
  HWND focus = nullptr;
  bool quit = false;
  int quitCode = 0;
  HCURSOR cursor = nullptr;
  POINT cursorPos{0, 0};
  int cursorCount = 0;
  int queuedPaints = 0;  // WM_PAINT messages from the queue being dispatched
};
// Never destroyed: windows may go during exit. The cursor is the arrow
// until a program sets another.
ManagerState& Manager();

// Loaded icons and cursors by module and name (the kind, 'i' or 'c', then
// "#<id>" for ids, else the name in lower case), each with the icon group it
// stands for. An icon and a cursor of the same number are different objects.
struct LoadedIcon {
  HICON handle;
  HRSRC group;
};
std::map<std::pair<HINSTANCE, std::string>, LoadedIcon>& LoadedIcons();

// What a pump of messages gives the host (PeekMessageA): the pictures of the
// windows that changed, but for those whose paint is due; the paint comes
// first and its picture goes with the next pump (DispatchQueuedPaint), so a
// frame reaches the host once whatever drew into the window before, during
// or after its paint.
void PresentAtPump();
// DispatchMessageA of a WM_PAINT taken from the queue.
LRESULT DispatchQueuedPaint(const MSG& msg);

}  // namespace Platform::Windows
