/*
 * Implements the Win32 calls that register window classes and create, find, message and destroy
 * windows, all on top of one table of classes and windows. Sent messages go straight to the
 * window's procedure through CallWindowProcedure and CallWindowProcA; posted ones wait in a
 * per-thread queue until PeekMessageA finds them and DispatchMessageA sends them on. When that
 * queue has no match, PeekSynthesized supplies the quit and paint messages. A window procedure may
 * destroy the very window it serves, so code that continues after a message looks the handle up
 * again instead of keeping its Window pointer.
 */
#include "platform/Window.h"

#include <algorithm>
#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/Errors.h"
#include "platform/Keyboard.h"
#include "platform/WindowManager.h"
#include "platform/internal/AudioOutput.h"
#include "platform/internal/Display.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/Observers.h"
#include "platform/internal/WindowTable.h"

using Platform::Internal::Fail;

namespace Platform::Windows {
namespace {

// Win32 lets an atom travel in a string pointer whose value is below 0x10000, so such a value must
// not be read as text. Null also falls in this range and has to be ruled out first.
bool IsAtom(LPCSTR nameOrAtom) { return reinterpret_cast<ULONG_PTR>(nameOrAtom) < 0x10000; }

}  // namespace

Table& Table::Instance() {
  static Table* table = new Table();
  return *table;
}

// Atoms are matched by a scan because the map is keyed by the lower-cased name. That key makes
// "Main" and "MAIN" the same class.
WindowClass* Table::FindClass(LPCSTR nameOrAtom) {
  if (!nameOrAtom) return nullptr;
  if (IsAtom(nameOrAtom)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
    for (auto& [key, wc] : classes)
      if (wc->atom == atom) return wc.get();
    return nullptr;
  }
  auto it = classes.find(Platform::AsciiLowerText(nameOrAtom));
  return it == classes.end() ? nullptr : it->second.get();
}

// Relies on RegisterClassA having found no class of this name: assigning over an existing entry
// would free a class that windows still point to.
WindowClass* Table::AddClass(const WNDCLASSA& w) {
  auto wc = std::make_unique<WindowClass>();
  wc->atom = nextAtom++;
  wc->name = w.lpszClassName;
  wc->style = w.style;
  wc->proc = w.lpfnWndProc;
  // A negative size becomes 0 here, since Add casts it to size_t and would otherwise ask for an
  // enormous buffer.
  wc->windowExtra = std::max(0, w.cbWndExtra);
  wc->instance = w.hInstance;
  wc->icon = w.hIcon;
  wc->cursor = w.hCursor;
  wc->background = w.hbrBackground;
  WindowClass* added = wc.get();
  classes[Platform::AsciiLowerText(w.lpszClassName)] = std::move(wc);
  return added;
}

// The key is rebuilt from the stored name just as AddClass built it. The class is freed here, so
// the caller's pointer is dead afterwards.
void Table::RemoveClass(WindowClass* wc) { classes.erase(Platform::AsciiLowerText(wc->name)); }

Window* Table::Find(HWND hwnd) {
  auto it = windows.find(reinterpret_cast<ULONG_PTR>(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

// The procedure is copied from the class, so replacing it through SetWindowLongPtrA changes this
// one window and not its siblings. The class's window count goes up here and down in Remove;
// UnregisterClassA relies on the two staying in step.
Window& Table::Add(WindowClass& wc) {
  auto w = std::make_unique<Window>();
  w->handle = Platform::Internal::NewHandle<HWND>();
  w->windowClass = &wc;
  w->proc = wc.proc;
  w->extra.assign(static_cast<size_t>(wc.windowExtra), 0);
  ++wc.windows;
  Window& added = *w;
  windows[reinterpret_cast<ULONG_PTR>(added.handle)] = std::move(w);
  return added;
}

void Table::Remove(HWND hwnd) {
  auto it = windows.find(reinterpret_cast<ULONG_PTR>(hwnd));
  if (it == windows.end()) return;
  // The count is lowered first because the erase frees the window through which the class is
  // reached.
  --it->second->windowClass->windows;
  windows.erase(it);
}

std::vector<HWND> Table::Handles() const {
  std::vector<HWND> handles;
  handles.reserve(windows.size());
  for (const auto& [value, w] : windows) handles.push_back(w->handle);
  return handles;
}

// Reads the procedure afresh for each message, so a replaced one takes effect with the next
// message. A handle that is gone yields 0 and leaves the last error alone.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Table::Instance().Find(hwnd);
  if (!w) return 0;
  return CallWindowProcA(w->proc, hwnd, message, wParam, lParam);
}

unsigned long& TheProcedureCalls() {
  static unsigned long calls = 0;
  return calls;
}

// Being thread_local, the queue shows a posted message only to the thread that posted it.
std::deque<MSG>& ThreadQueue() {
  static thread_local std::deque<MSG> queue;
  return queue;
}

namespace {

// The messages of destruction, children after their parent's WM_DESTROY and
// before its WM_NCDESTROY. A window whose creation was refused at WM_NCCREATE
// (`created` false) gets WM_NCDESTROY alone.
void Destroy(HWND hwnd, bool created = true) {
  Table& table = Table::Instance();
  Window* w = table.Find(hwnd);
  // The flag stops recursion when a procedure calls DestroyWindow on its own window while handling
  // WM_DESTROY or WM_NCDESTROY.
  if (!w || w->destroying) return;
  w->destroying = true;
  if (created) CallWindowProcedure(hwnd, WM_DESTROY, 0, 0);
  if ((w = table.Find(hwnd))) {
    // Works on a copy because each child's Destroy erases that child from this window's list,
    // which would invalidate a loop over the list itself.
    std::vector<HWND> children = w->children;
    for (HWND child : children) Destroy(child);
  }
  CallWindowProcedure(hwnd, WM_NCDESTROY, 0, 0);
  if (!(w = table.Find(hwnd))) return;
  // The parent is still in the table even when its own destruction led here, since it is removed
  // only after its children.
  if (Window* parent = table.Find(w->parent)) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
  }
  table.Remove(hwnd);
  Platform::Display::WindowDestroyed(hwnd);
}

}  // namespace

// For API calls that must report a bad handle; Table::Find leaves the last error untouched.
Window* FindOrFail(HWND hwnd) {
  Window* w = Table::Instance().Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

}  // namespace Platform::Windows

using Platform::Windows::Table;
using Platform::Windows::Window;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (auto err = Platform::Faults::Check("RegisterClassA")) return Fail(err, 0);
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName ||
      reinterpret_cast<ULONG_PTR>(wc->lpszClassName) < 0x10000)
    return Fail(ERROR_INVALID_PARAMETER, 0);
  Table& table = Table::Instance();
  // The lookup ignores case, so "game" is refused while "Game" is registered.
  if (table.FindClass(wc->lpszClassName)) return Fail(ERROR_CLASS_ALREADY_EXISTS, 0);
  return table.AddClass(*wc)->atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  Table& table = Table::Instance();
  auto* wc = table.FindClass(className);
  if (!wc) return Fail(ERROR_CLASS_DOES_NOT_EXIST, FALSE);
  // Each Window holds a bare pointer to its class, so a class must outlive its windows.
  if (wc->windows > 0) return Fail(ERROR_CLASS_HAS_WINDOWS, FALSE);
  table.RemoveClass(wc);
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (auto err = Platform::Faults::Check("CreateWindowExA")) return Fail(err, nullptr);
  Table& table = Table::Instance();
  auto* wc = table.FindClass(className);
  if (!wc) return Fail(ERROR_CANNOT_FIND_WND_CLASS, nullptr);
  if (parent && !table.Find(parent)) return Fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  Window& w = table.Add(*wc);
  HWND hwnd = w.handle;
  w.title = windowName ? windowName : "";
  // With the bit cleared, the ShowWindow call at the end sees a hidden window and sends the whole
  // sequence of messages for a first showing.
  w.style = style & ~WS_VISIBLE;  // shown once created
  w.exStyle = exStyle;
  // Stored as edges, not as a size: x 10, y 20, width 300, height 200 gives {10, 20, 310, 220}.
  w.rect = {x, y, x + width, y + height};
  w.parent = parent;
  w.menu = menu;
  w.instance = instance;
  // Done for owned windows as well as for WS_CHILD ones, so both are destroyed along with the
  // parent.
  if (parent) table.Find(parent)->children.push_back(hwnd);
  if (!(style & WS_CHILD)) {
    Platform::Host::WindowInfo info;
    info.title = w.title;
    // The client size is computed from the rectangle, styles and menu, so those fields must be
    // filled in before this.
    Platform::Windows::ClientSize(hwnd, info.clientWidth, info.clientHeight);
    Platform::Display::TopLevelCreated(hwnd, info, wc->icon);
  }

  // The structure lists height before width and y before x. The style passed is the caller's, with
  // WS_VISIBLE still in it.
  CREATESTRUCTA cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  if (!Platform::Windows::CallWindowProcedure(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    Platform::Windows::Destroy(hwnd, false);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The procedure gets a copy of the rectangle, and what it writes there is not stored.
  if (Window* created = table.Find(hwnd)) {
    RECT client = created->rect;
    Platform::Windows::CallWindowProcedure(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
  }
  // The window may have been destroyed by the message before; otherwise -1 from WM_CREATE refuses
  // the creation. The error is set after DestroyWindow because that call can set one of its own.
  if (!table.Find(hwnd) ||
      Platform::Windows::CallWindowProcedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (table.Find(hwnd) && (style & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
  // Showing the window runs its procedure again, so the handle is checked once more before it is
  // returned.
  if (!table.Find(hwnd)) return Fail(ERROR_INVALID_WINDOW_HANDLE, nullptr);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!Platform::Windows::FindOrFail(hwnd)) return FALSE;
  Platform::Windows::Destroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Table::Instance().Find(hwnd) ? TRUE : FALSE; }

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  if (auto err = Platform::Faults::Check("FindWindowA")) return Fail(err, nullptr);
  Table& table = Table::Instance();
  Platform::Windows::WindowClass* wc = nullptr;
  if (className) {
    wc = table.FindClass(className);
    if (!wc) return Fail(ERROR_CANNOT_FIND_WND_CLASS, nullptr);
  }
  std::vector<HWND> handles = table.Handles();
  // Walks the snapshot from its end, so of several matches the last one listed wins. Windows with
  // a parent or owner are passed over.
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
    Window* w = table.Find(*it);
    if (w->parent || (wc && w->windowClass != wc)) continue;
    if (windowName && !Platform::EqualAsciiNoCase(w->title, windowName)) continue;
    return w->handle;
  }
  // Clearing the error lets the caller tell "no such window" from a failed call.
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Platform::Windows::FindOrFail(hwnd)) return 0;
  return Platform::Windows::CallWindowProcedure(hwnd, message, wParam, lParam);
}

// Window procedure calls made here are counted and shown to the observer before they run. A
// replaced procedure that forwards to the old one through this function therefore counts twice for
// one message.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ++Platform::Windows::TheProcedureCalls();
  if (auto observer = Platform::Internal::TheObservers().message) observer(hwnd, message, wParam, lParam);
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // CreateWindowExA takes 0 as a refusal, so TRUE lets the creation go on.
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint clears the pending paint; without it PeekSynthesized would offer WM_PAINT for
      // this window again and again.
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      Window* w = Table::Instance().Find(hwnd);
      RECT client;
      // The 0 tells BeginPaint that nothing was erased, which it passes on as fErase.
      if (!w || !w->windowClass->background || !GetClientRect(hwnd, &client)) return 0;
      return FillRect(reinterpret_cast<HDC>(wParam), &client, w->windowClass->background);
    }
    case WM_NCACTIVATE: return TRUE;
    case WM_NCHITTEST:
      // The halves are signed: 0xFFF6 means -10, a point left of or above the screen's origin.
      return Platform::Windows::HitTest(hwnd,
                                        POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
    case WM_SETCURSOR: {
      // Over the client area the class's cursor is shown; the rest of the
      // window has no cursors of its own.
      if (LOWORD(lParam) != HTCLIENT) return FALSE;
      Window* w = Table::Instance().Find(hwnd);
      if (w && w->windowClass->cursor) SetCursor(w->windowClass->cursor);
      return TRUE;
    }
    case WM_SYSCOMMAND:
      // The low four bits of the command are reserved for the system, so 0xF063 still counts as
      // SC_CLOSE, 0xF060.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      // WM_PAINT, the Alt keys (no menu loop) and the rest: nothing to do.
      return 0;
  }
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted and posts a message for the thread, which DispatchMessageA later
  // ignores.
  if (hwnd && !Platform::Windows::FindOrFail(hwnd)) return FALSE;
  Platform::Windows::ThreadQueue().push_back({hwnd, message, wParam, lParam, 0, {0, 0}});
  return TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  // What was drawn since the last pump shows now, once.
  Platform::Windows::PresentAtPump();
  // The pumps run before the search, so a message they post on this thread can be found by this
  // same call.
  Platform::Host::Current().PumpEvents();
  Platform::Audio::Pump();
  auto& queue = Platform::Windows::ThreadQueue();
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (hwnd && it->hwnd != hwnd) continue;
    // Both limits zero means no filter; otherwise the range includes both ends.
    if ((filterMin || filterMax) && (it->message < filterMin || it->message > filterMax)) continue;
    if (msg) *msg = *it;
    if (removeMsg & PM_REMOVE) {
      // Noted only on removal, so a message that is peeked first and taken later counts once. It
      // must come before the erase, which invalidates the iterator.
      Platform::Windows::NoteKeyMessage(*it);
      queue.erase(it);
    }
    return TRUE;
  }
  return Platform::Windows::PeekSynthesized(msg, hwnd, filterMin, filterMax, removeMsg) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  // A dispatched paint takes its own path so that EndPaint can leave the presenting to the next
  // pump.
  if (msg->message == WM_PAINT) return Platform::Windows::DispatchQueuedPaint(*msg);
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Window* w = Platform::Windows::FindOrFail(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: break;
  }
  // Other indexes are byte offsets into the extra bytes, and the whole value must fit: with 16
  // extra bytes and an 8-byte LONG_PTR, offset 8 is accepted and offset 9 is not.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size())
    return Fail(ERROR_INVALID_PARAMETER, 0);
  LONG_PTR value;
  // Copied bytewise because the offset need not be aligned.
  std::memcpy(&value, w->extra.data() + index, sizeof(value));
  return value;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window* w = Platform::Windows::FindOrFail(hwnd);
  if (!w) return 0;
  // Reading the old value also sets the last error for a bad index, so the range check further
  // down just returns.
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWL_STYLE: {
      // The exclusive or leaves only the bits that differ, so the display hears of a visibility or
      // minimise change and not of a rewrite with the same style.
      const DWORD changed = static_cast<DWORD>(old) ^ static_cast<DWORD>(value);
      w->style = static_cast<DWORD>(value);
      if (changed & WS_VISIBLE) Platform::Display::WindowShown(hwnd, (w->style & WS_VISIBLE) != 0);
      if (changed & WS_MINIMIZE) Platform::Display::WindowMinimised(hwnd, (w->style & WS_MINIMIZE) != 0);
      return old;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWLP_USERDATA: w->userData = value; return old;
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
  std::memcpy(w->extra.data() + index, &value, sizeof(value));
  return old;
}

HWND GetParent(HWND hwnd) {
  Window* w = Platform::Windows::FindOrFail(hwnd);
  return w ? w->parent : nullptr;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Platform::Windows::FindOrFail(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Keeps room for the terminator: a size of 5 turns "Window" into "Wind" and returns 4.
  size_t n = std::min(w->title.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, w->title.data(), n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
