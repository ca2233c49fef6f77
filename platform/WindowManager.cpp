/*
 * Works out window geometry and keeps the state behind visibility, activation, focus, painting,
 * quitting, cursors and icons. Frame derives the border sizes from the styles, and client sizes,
 * hit tests and rectangle adjustment build on it. Showing a window leads to activation and from
 * there to focus, each step sending its messages. Invalidation only sets a flag, which
 * PeekSynthesized turns into WM_PAINT and BeginPaint clears. State is generally changed before the
 * related message goes out, and windows are looked up again afterwards, because a handler may call
 * back in or destroy windows.
 */
#include "platform/WindowManager.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

#include "platform/AsciiCase.h"
#include "platform/DesktopSettings.h"
#include "platform/Errors.h"
#include "platform/host/Host.h"
#include "platform/internal/Display.h"
#include "platform/internal/Fail.h"
#include "platform/internal/Faults.h"
#include "platform/internal/Handles.h"
#include "platform/internal/HostEvents.h"
#include "platform/internal/Icon.h"
#include "platform/internal/Observers.h"
#include "platform/internal/WindowTable.h"

using Platform::Internal::Fail;

namespace Platform::Windows {

ManagerState& Manager() {
  static ManagerState* state = [] {
    auto* made = new ManagerState();
    // LoadCursorA runs while this static is still being initialised, so neither it nor LoadShared
    // may call Manager().
    made->cursor = LoadCursorA(nullptr, IDC_ARROW);
    return made;
  }();
  return *state;
}

std::map<std::pair<HINSTANCE, std::string>, LoadedIcon>& LoadedIcons() {
  static auto* icons = new std::map<std::pair<HINSTANCE, std::string>, LoadedIcon>();
  return *icons;
}

namespace {

using Extra = WindowExtra;
using State = ManagerState;

State& TheState() { return Manager(); }

// Makes the entry on first use, but only for a live window. Entries of destroyed windows linger
// until PaintCandidate sweeps them out.
Extra* ExtraOf(HWND hwnd) {
  if (!Table::Instance().Find(hwnd)) return nullptr;
  return &TheState().extra[hwnd];
}

// The frame around the client area that a style adds, per side.
RECT Frame(DWORD style, DWORD exStyle, bool menu) {
  // The styles are tested from the thickest border down because WS_CAPTION consists of WS_BORDER
  // and WS_DLGFRAME; for the same reason the caption test compares both bits. WS_CAPTION alone
  // gives a border of 3 and a top of 3 + 19 = 22; adding WS_THICKFRAME gives 4 and 23.
  int border = 0;
  if (style & WS_THICKFRAME)
    border = GetSystemMetrics(SM_CXFRAME);
  else if (style & WS_DLGFRAME)
    border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    border = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
  int top = border;
  if ((style & WS_CAPTION) == WS_CAPTION) top += GetSystemMetrics(SM_CYCAPTION);
  if (menu) top += GetSystemMetrics(SM_CYMENU);
  return RECT{border, top, border, border};
}

// The origin is 0, so right and bottom serve as width and height. A 320 by 240 window with
// WS_CAPTION has a client area of 314 by 215; one smaller than its frame gets 0 and not a negative
// size.
RECT ClientOf(const Window& w) {
  const RECT f = Frame(w.style, w.exStyle, w.menu != nullptr && !(w.style & WS_CHILD));
  const LONG width = std::max<LONG>(0, w.rect.right - w.rect.left - f.left - f.right);
  const LONG height = std::max<LONG>(0, w.rect.bottom - w.rect.top - f.top - f.bottom);
  return RECT{0, 0, width, height};
}

void SyncSurface(HWND hwnd) {
  Window* w = Table::Instance().Find(hwnd);
  if (!w) return;
  const RECT c = ClientOf(*w);
  // Resizes a surface that exists already and does not create one.
  if (Display::FindWindowSurface(hwnd)) Display::SetWindowSurfaceSize(hwnd, c.right, c.bottom);
}

void SendSize(HWND hwnd, WPARAM kind) {
  Window* w = Table::Instance().Find(hwnd);
  if (!w) return;
  SyncSurface(hwnd);
  const RECT c = ClientOf(*w);
  // A minimised window reports 0 by 0, though its surface keeps the size computed from the
  // unchanged rectangle.
  const LPARAM size = kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(static_cast<WORD>(c.right), static_cast<WORD>(c.bottom));
  CallWindowProcedure(hwnd, WM_SIZE, kind, size);
}

void Invalidate(HWND hwnd, bool erase) {
  Window* w = Table::Instance().Find(hwnd);
  Extra* e = ExtraOf(hwnd);
  if (!w || !e) return;
  e->needsPaint = true;
  // A wish to erase sticks until the window is validated, so a later invalidation without erasing
  // does not cancel it.
  e->erase = e->erase || erase;
  e->update = ClientOf(*w);
}

// Callers clear or replace the active window before this, so handlers that ask do not find the old
// one. With no next window the application as a whole is losing activation, which is when
// WM_ACTIVATEAPP is sent.
void Deactivate(HWND old, HWND next) {
  State& s = TheState();
  Window* w = Table::Instance().Find(old);
  if (!w) return;
  const WORD minimised = (w->style & WS_MINIMIZE) ? 1 : 0;
  CallWindowProcedure(old, WM_NCACTIVATE, FALSE, 0);
  CallWindowProcedure(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimised), reinterpret_cast<LPARAM>(next));
  if (!next) CallWindowProcedure(old, WM_ACTIVATEAPP, FALSE, 0);
  if (s.focus == old) {
    // Cleared before the message, so GetFocus inside the handler no longer names this window.
    s.focus = nullptr;
    CallWindowProcedure(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
  }
}

// Makes a top-level window the active one, with the messages of the change.
void Activate(HWND hwnd) {
  State& s = TheState();
  if (!IsWindow(s.active)) s.active = nullptr;
  if (s.active == hwnd) return;
  HWND old = s.active;
  // While the old window is told, no window counts as active. Its handlers may destroy the new
  // one, hence the lookup after Deactivate.
  s.active = nullptr;
  if (old) Deactivate(old, hwnd);
  if (!Table::Instance().Find(hwnd)) return;
  if (!old) CallWindowProcedure(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  // Set before the messages and before SetFocus, which would otherwise see another active window
  // and come back here.
  s.active = hwnd;
  CallWindowProcedure(hwnd, WM_NCACTIVATE, TRUE, 0);
  CallWindowProcedure(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  // Skipped when a handler has meanwhile activated something else.
  if (s.active == hwnd) SetFocus(hwnd);
}

HWND TopLevel(HWND hwnd) {
  Table& t = Table::Instance();
  // Climbs only through WS_CHILD windows: an owned popup is its own top level even though it has a
  // parent.
  Window* w = t.Find(hwnd);
  while (w && w->parent && (w->style & WS_CHILD)) w = t.Find(w->parent);
  return w ? w->handle : nullptr;
}

// A window that needs painting, in the order the windows were made.
HWND PaintCandidate(HWND filter) {
  State& s = TheState();
  for (auto it = s.extra.begin(); it != s.extra.end();) {
    // Drops entries whose window is gone while searching, so a dead handle is not offered for
    // painting.
    if (!Table::Instance().Find(it->first)) {
      it = s.extra.erase(it);
      continue;
    }
    if (it->second.needsPaint && (!filter || filter == it->first)) return it->first;
    ++it;
  }
  return nullptr;
}

}  // namespace

bool ClientSize(HWND hwnd, int& width, int& height) {
  Window* w = Table::Instance().Find(hwnd);
  if (!w) return false;
  const RECT c = ClientOf(*w);
  width = c.right;
  height = c.bottom;
  return true;
}

namespace {
// A window's outer rectangle in screen coordinates.
RECT ScreenRect(const Window& w) {
  // A child's rectangle is relative to its parent's client area, so each level adds the parent's
  // corner and frame. A child at (10, 10) in a WS_CAPTION parent at (100, 50) lands at (100 + 3 +
  // 10, 50 + 22 + 10) = (113, 82).
  RECT r = w.rect;
  const Window* parent = (w.style & WS_CHILD) ? Table::Instance().Find(w.parent) : nullptr;
  if (!parent) return r;
  const RECT outer = ScreenRect(*parent);
  const RECT f = Frame(parent->style, parent->exStyle, false);
  const LONG dx = outer.left + f.left, dy = outer.top + f.top;
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Right and bottom are exclusive, so two adjoining rectangles share no point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
}  // namespace

// Tests from the inside out: client area, then caption, and what remains of the outer rectangle is
// border. For a WS_CAPTION window of 320 by 240 at (100, 50), the client area starts at (103, 72)
// and the caption covers y 53 to 71, so (110, 60) is HTCAPTION and (101, 60) is HTBORDER.
LRESULT HitTest(HWND hwnd, POINT screen) {
  Window* w = Table::Instance().Find(hwnd);
  if (!w) return HTNOWHERE;
  const RECT outer = ScreenRect(*w);
  if (!Inside(outer, screen)) return HTNOWHERE;
  const RECT f = Frame(w->style, w->exStyle, w->menu != nullptr && !(w->style & WS_CHILD));
  const RECT c = ClientOf(*w);
  const LONG left = outer.left + f.left, top = outer.top + f.top;
  if (Inside(RECT{left, top, left + c.right, top + c.bottom}, screen)) return HTCLIENT;
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    // The caption lies inside the outer frame, above the client edge.
    const LONG side = f.left - ((w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0);
    const RECT caption{outer.left + side, outer.top + side, outer.right - side,
                       outer.top + side + GetSystemMetrics(SM_CYCAPTION)};
    if (Inside(caption, screen)) return HTCAPTION;
  }
  return HTBORDER;
}

// Needs both a cursor and a count that is not negative, so either SetCursor(nullptr) or enough
// ShowCursor(FALSE) calls hide it.
bool CursorVisible() { return TheState().cursor && TheState().cursorCount >= 0; }

void LoseActivation(HWND hwnd) {
  State& s = TheState();
  if (!hwnd || s.active != hwnd) return;
  // Cleared first, so handlers run by Deactivate see no active window.
  s.active = nullptr;
  Deactivate(hwnd, nullptr);
}

}  // namespace Platform::Windows

using Platform::Windows::Table;
using Platform::Windows::Window;
namespace W = Platform::Windows;

// Frame reads its sizes from here, so changing a border or caption value changes the client area
// of windows and the results of AdjustWindowRectEx. An index not listed gives 0.
int GetSystemMetrics(int index) {
  const auto& d = Platform::Display::Current();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return d.desktopWidth;
    case SM_CYSCREEN: return d.desktopHeight;
    // The desktop less one caption of 19: 581 on a desktop 600 high.
    case SM_CYFULLSCREEN: return d.desktopHeight - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION:
    case SM_CYMENU: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_SWAPBUTTON: return Platform::Windows::MouseButtonsSwapped() ? 1 : 0;
    default: return 0;
  }
}

// The reverse of ClientOf, provided the style and menu match the window's. A wanted client area of
// {0, 0, 640, 480} with WS_CAPTION becomes {-3, -22, 643, 483}, a window of 646 by 505.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  const RECT f = W::Frame(style, exStyle, menu != FALSE);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = W::FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  *rect = W::ClientOf(*w);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = W::FindOrFail(hwnd);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = W::FindOrFail(hwnd);
  if (!w || !point) return FALSE;
  const RECT f = W::Frame(w->style, w->exStyle, false);
  point->x += w->rect.left + f.left;
  point->y += w->rect.top + f.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = W::FindOrFail(hwnd);
  if (!w || !point) return FALSE;
  const RECT f = W::Frame(w->style, w->exStyle, false);
  point->x -= w->rect.left + f.left;
  point->y -= w->rect.top + f.top;
  return TRUE;
}

// Returns whether the window was visible before the call, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = W::FindOrFail(hwnd);
  if (!w) return FALSE;
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool minimise = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    Platform::Windows::CallWindowProcedure(hwnd, WM_SHOWWINDOW, FALSE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window, so the pointer is fetched anew
    // before the style is touched.
    if ((w = Table::Instance().Find(hwnd))) {
      w->style &= ~WS_VISIBLE;
      Platform::Display::WindowShown(hwnd, false);
    }
    W::LoseActivation(hwnd);
    return wasVisible;
  }
  if (!wasVisible) {
    Platform::Windows::CallWindowProcedure(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = Table::Instance().Find(hwnd))) return wasVisible;
    w->style |= WS_VISIBLE;
    Platform::Display::WindowShown(hwnd, true);
  }
  // A hidden window has been made visible by now, so minimising it also leaves WS_VISIBLE set.
  if (minimise) {
    CloseWindow(hwnd);
    return wasVisible;
  }
  const bool restoring = (w->style & WS_MINIMIZE) != 0;
  if (restoring) {
    w->style &= ~WS_MINIMIZE;
    W::Extra* e = W::ExtraOf(hwnd);
    // Brings back the rectangle saved by CloseWindow, or the one SetWindowPlacement put in its
    // place while the window was minimised.
    if (e) w->rect = e->normal;
    Platform::Display::WindowMinimised(hwnd, false);
  }
  const bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA && !(w->style & WS_CHILD);
  // Activation runs handlers that may destroy the window, so w must not be used below this; the
  // remaining calls take the handle and look it up themselves.
  if (activate) W::Activate(hwnd);
  // Showing a window that is already visible and not minimised sends no size message and asks for
  // no repaint.
  if (!wasVisible || restoring) {
    W::SendSize(hwnd, SIZE_RESTORED);
    W::Invalidate(hwnd, true);
  }
  return wasVisible;
}

// Minimises the window, as in Win32; it does not destroy it.
BOOL CloseWindow(HWND hwnd) {
  Window* w = W::FindOrFail(hwnd);
  if (!w) return FALSE;
  // Leaves before the rectangle is saved again, so a placement set while minimised is kept.
  if (w->style & WS_MINIMIZE) return TRUE;
  if (W::Extra* e = W::ExtraOf(hwnd)) e->normal = w->rect;
  w->style |= WS_MINIMIZE;
  Platform::Display::WindowMinimised(hwnd, true);
  W::SendSize(hwnd, SIZE_MINIMIZED);
  if (GetActiveWindow() == hwnd) {
    // Cleared before Deactivate for the same reason as in LoseActivation.
    W::TheState().active = nullptr;
    W::Deactivate(hwnd, nullptr);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!W::FindOrFail(hwnd)) return FALSE;
  W::Extra* e = W::ExtraOf(hwnd);
  // Calls the procedure directly, so the paint does not wait for the message queue, and only when
  // one is pending.
  if (e && e->needsPaint) Platform::Windows::CallWindowProcedure(hwnd, WM_PAINT, 0, 0);
  // The window is brought up to date on the screen too, whatever drew it.
  Platform::Display::PresentChangedWindows();
  return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Table::Instance().Find(hwnd);
  // Looks at this window's own bit; a hidden parent makes no difference.
  return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Table::Instance().Find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

// The stacking argument is ignored. Position and size are settled first, then messages go out only
// for what changed, and last come showing, hiding and the repaint.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int width, int height, UINT flags) {
  Window* w = W::FindOrFail(hwnd);
  if (!w) return FALSE;
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) {
    const LONG dx = x - r.left, dy = y - r.top;
    // Shifts all four edges so that the size stays: {10, 10, 110, 60} moved to x 30 becomes {30,
    // 10, 130, 60}, which counts as moved but not sized.
    r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + std::max(width, 0);
    r.bottom = r.top + std::max(height, 0);
  }
  // Both comparisons need the old rectangle and so come before it is overwritten.
  const bool moved = r.left != w->rect.left || r.top != w->rect.top;
  const bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                     (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
  w->rect = r;
  if (flags & SWP_FRAMECHANGED) {
    RECT client = r;
    Platform::Windows::CallWindowProcedure(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&client));
  }
  // WM_NCCALCSIZE may have destroyed the window. From here on only the handle and the local
  // rectangle are used.
  if (!Table::Instance().Find(hwnd)) return TRUE;
  if (moved)
    Platform::Windows::CallWindowProcedure(hwnd, WM_MOVE, 0,
                                           MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
  // A changed frame alters the client area even when the outer size is the same, so it sends
  // WM_SIZE too.
  if (sized || (flags & SWP_FRAMECHANGED)) W::SendSize(hwnd, SIZE_RESTORED);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if ((sized || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW)) W::Invalidate(hwnd, true);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // Without repaint only the invalidation is left out; WM_MOVE and WM_SIZE are still sent.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

LONG GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

// WS_POPUP, 0x80000000, is negative as a LONG; going through DWORD keeps the wide value at
// 0x80000000 and not 0xFFFFFFFF80000000.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  // Styles are unsigned bit sets: no sign extension into the pointer-wide value.
  const LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                                     : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, wide));
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  Window* w = W::FindOrFail(hwnd);
  if (!w || !p) return FALSE;
  const W::Extra* e = W::ExtraOf(hwnd);
  p->length = sizeof(WINDOWPLACEMENT);
  p->flags = 0;
  p->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
  p->ptMinPosition = POINT{-1, -1};
  p->ptMaxPosition = POINT{-1, -1};
  // While minimised, the normal position is the one saved for restoring.
  p->rcNormalPosition = (w->style & WS_MINIMIZE) && e ? e->normal : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  Window* w = W::FindOrFail(hwnd);
  if (!w || !p) return FALSE;
  const RECT& r = p->rcNormalPosition;
  if (w->style & WS_MINIMIZE) {
    // Only stored for now; if the command below restores the window, ShowWindow takes this
    // rectangle. That is why the placement is set before the window is shown.
    if (W::Extra* e = W::ExtraOf(hwnd)) e->normal = r;
  } else {
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd, static_cast<int>(p->showCmd));
  return TRUE;
}

HWND GetActiveWindow() {
  HWND a = W::TheState().active;
  // The stored handle may belong to a window destroyed since, so it is checked on each query.
  return IsWindow(a) ? a : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (!W::FindOrFail(hwnd)) return nullptr;
  W::Activate(W::TopLevel(hwnd));
  return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
// SetActiveWindow also returns null when it succeeds with no window active before, so the second
// test settles the result.
BOOL SetForegroundWindow(HWND hwnd) { return SetActiveWindow(hwnd) || GetActiveWindow() == hwnd; }

HWND GetFocus() {
  HWND f = W::TheState().focus;
  return IsWindow(f) ? f : nullptr;
}

HWND SetFocus(HWND hwnd) {
  W::State& s = W::TheState();
  HWND old = GetFocus();
  if (hwnd && !W::FindOrFail(hwnd)) return nullptr;
  if (old == hwnd) return old;
  // Focus goes only to a window whose top level is active. Activate calls SetFocus for that top
  // level, and this nested call does not activate again because the active window already matches.
  if (hwnd && GetActiveWindow() != W::TopLevel(hwnd)) {
    W::Activate(W::TopLevel(hwnd));  // activation sets the focus to the top-level window
    if (GetFocus() == hwnd) return old;
  }
  s.focus = hwnd;
  if (old) Platform::Windows::CallWindowProcedure(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The WM_KILLFOCUS handler may have moved the focus on, in which case this window must not be
  // told it has it.
  if (hwnd && s.focus == hwnd)
    Platform::Windows::CallWindowProcedure(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

// Only records the wish to quit. PeekSynthesized delivers WM_QUIT once no posted message matches,
// so messages already queued come out first.
void PostQuitMessage(int exitCode) {
  W::TheState().quit = true;
  W::TheState().quitCode = exitCode;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG local{};
  LPMSG out = msg ? msg : &local;
  // Remembered before the first peek, so that a change in the counter shows an event was handled
  // by sending during this call.
  const unsigned long sending = Platform::Host::SendingEvents();
  do {
    if (PeekMessageA(out, hwnd, filterMin, filterMax, PM_REMOVE)) return out->message == WM_QUIT ? FALSE : TRUE;
    // The machine's event was handled by sending (the window activated
    // again): the caller looks at once at what changed, with an empty message.
    if (Platform::Host::SendingEvents() != sending) break;
  } while (Platform::Host::Current().WaitForEvents());
  // Nothing to deliver and nothing can come (the headless host), so the wait
  // ends with an empty message instead of blocking for ever.
  *out = MSG{nullptr, WM_NULL, 0, 0, 0, {0, 0}};
  // TRUE keeps the caller's loop running, and DispatchMessageA ignores a message with a null
  // window.
  return TRUE;
}

namespace Platform::Windows {
// What PeekMessageA finds once the posted queue has nothing: WM_QUIT, then WM_PAINT.
bool PeekSynthesized(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  State& s = TheState();
  auto wanted = [&](UINT m) { return (!filterMin && !filterMax) || (m >= filterMin && m <= filterMax); };
  if (s.quit && wanted(WM_QUIT)) {
    if (msg) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {0, 0}};
    // Taking the message uses it up, while a mere peek leaves it to be found again. The window
    // filter plays no part in this.
    if (removeMsg & PM_REMOVE) s.quit = false;
    return true;
  }
  if (wanted(WM_PAINT)) {
    if (HWND target = PaintCandidate(hwnd)) {
      // PM_REMOVE does not clear a paint. It is offered again until BeginPaint or ValidateRect
      // clears the flag.
      if (msg) *msg = MSG{target, WM_PAINT, 0, 0, 0, {0, 0}};
      return true;
    }
  }
  return false;
}
}  // namespace Platform::Windows

BOOL IsDialogMessageA(HWND, LPMSG) { return FALSE; }  // no dialogs exist

// The rectangle is ignored: the whole client area becomes due for painting.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  if (!hwnd) return FALSE;
  if (!W::FindOrFail(hwnd)) return FALSE;
  W::Invalidate(hwnd, erase != FALSE);
  return TRUE;
}

// Clears the pending paint completely, whatever rectangle is passed.
BOOL ValidateRect(HWND hwnd, const RECT*) {
  if (!W::FindOrFail(hwnd)) return FALSE;
  if (W::Extra* e = W::ExtraOf(hwnd)) {
    e->needsPaint = false;
    e->erase = false;
    e->update = RECT{};
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  W::Extra* e = W::ExtraOf(hwnd);
  if (rect) *rect = e && e->needsPaint ? e->update : RECT{};
  return e && e->needsPaint ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  if (!W::FindOrFail(hwnd) || !paint) return nullptr;
  W::Extra* e = W::ExtraOf(hwnd);
  *paint = PAINTSTRUCT{};
  // The rectangle and the erase flag are read before ValidateRect wipes them.
  paint->rcPaint = e && e->needsPaint ? e->update : RECT{};
  const bool erase = e && e->erase;
  // Validated before WM_ERASEBKGND is sent, so an invalidation made by that handler survives and
  // leads to another paint.
  ValidateRect(hwnd, nullptr);
  paint->hdc = GetDC(hwnd);
  if (erase && paint->hdc)
    paint->fErase = Platform::Windows::CallWindowProcedure(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0)
                        ? FALSE
                        : TRUE;
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  // The painted picture shows at once, whatever drew it; a paint that the
  // pump of messages dispatched shows with that pump's next look at the
  // queue, together with what is drawn after it meanwhile.
  if (W::TheState().queuedPaints == 0) Platform::Display::PresentChangedWindows();
  return TRUE;
}

namespace Platform::Windows {

// A counter and not a flag, because a paint handler may itself dispatch another paint; the inner
// one ending must not make the outer one present early.
LRESULT DispatchQueuedPaint(const MSG& msg) {
  ++TheState().queuedPaints;
  const LRESULT result = SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  --TheState().queuedPaints;
  return result;
}

void PresentAtPump() {
  Platform::Display::PresentChangedWindows([](HWND window) {
    // Marks windows whose repaint is still due, as opposed to those whose drawing is up to date.
    const Extra* e = ExtraOf(window);
    return e != nullptr && e->needsPaint;
  });
}

}  // namespace Platform::Windows

namespace {
using Platform::Windows::LoadedIcons;
// Gives out one handle per instance, kind and name, so loading the same thing twice returns the
// same handle. The kind letter keeps apart an icon and a cursor with the same number: IDC_ARROW
// and IDI_APPLICATION are both 32512 and become "c#32512" and "i#32512".
HICON LoadShared(HINSTANCE instance, char kind, LPCSTR name, HRSRC group = nullptr) {
  std::string key(1, kind);
  if (IS_INTRESOURCE(name)) {
    key += '#';
    key += std::to_string(reinterpret_cast<ULONG_PTR>(name));
  } else {
    key += Platform::AsciiLowerText(name);
  }
  auto& icons = LoadedIcons();
  auto it = icons.find({instance, key});
  if (it != icons.end()) return it->second.handle;
  HICON handle = Platform::Internal::NewHandle<HICON>();
  // The group is kept from the first load, and IconGroupOf finds it there by the handle.
  icons.emplace(std::make_pair(instance, key), Platform::Windows::LoadedIcon{handle, group});
  return handle;
}
}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!name || !IS_INTRESOURCE(name) || instance) return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  const LPCSTR shared[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_HAND};
  // Compares pointer values, which is enough since these names are numbers and not text.
  if (std::find(std::begin(shared), std::end(shared), name) == std::end(shared))
    return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  return LoadShared(nullptr, 'c', name);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = W::TheState().cursor;
  W::TheState().cursor = cursor;
  // The cursor may have changed to or from null, which alters visibility.
  Platform::Display::CursorShown(W::CursorVisible());
  return old;
}

HCURSOR GetCursor() { return W::TheState().cursor; }

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = W::TheState().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  W::TheState().cursorPos = POINT{x, y};
  return TRUE;
}

int ShowCursor(BOOL show) {
  // Calls add up: after two hides from 0 the count is -2, and it takes two shows to bring the
  // cursor back.
  const int count = W::TheState().cursorCount += show ? 1 : -1;
  Platform::Display::CursorShown(W::CursorVisible());
  return count;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance) {
    // Without an instance only the system's own icons qualify, numbered from IDI_APPLICATION
    // upwards.
    if (!IS_INTRESOURCE(name) || reinterpret_cast<ULONG_PTR>(name) < reinterpret_cast<ULONG_PTR>(IDI_APPLICATION))
      return nullptr;
    return LoadShared(nullptr, 'i', name);
  }
  // An icon of the executable: its icon group must be in the resource table.
  constexpr WORD kGroupIcon = 14;
  HRSRC found = nullptr;
  if (IS_INTRESOURCE(name)) {
    found = FindResourceW(instance, MAKEINTRESOURCEW(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name))),
                          MAKEINTRESOURCEW(kGroupIcon));
  } else {
    std::u16string wide;
    // Widens each byte to the character of the same number. Without the unsigned step a byte such
    // as 0xE9 could become U+FFE9 where char is signed.
    for (const char* p = name; *p; ++p) wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
    found = FindResourceW(instance, wide.c_str(), MAKEINTRESOURCEW(kGroupIcon));
  }
  return found ? LoadShared(instance, 'i', name, found) : nullptr;
}

namespace Platform::Windows {
// Stock icons and cursors were stored without a group, so they give null just as an unknown handle
// does.
HRSRC IconGroupOf(HICON icon) {
  if (!icon) return nullptr;
  for (const auto& [key, loaded] : LoadedIcons())
    if (loaded.handle == icon) return loaded.group;
  return nullptr;
}
}  // namespace Platform::Windows

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const char* shownCaption = caption ? caption : "Error";
  if (auto observer = Platform::Internal::TheObservers().messageBox)
    observer(owner, text ? text : "", shownCaption, type);
  // The host gets the owner's top-level window, since a child has no host window of its own; a
  // null owner stays null.
  return Platform::Host::Current().ShowMessageBox(W::TopLevel(owner), text ? text : "", shownCaption, type);
}
