/*
 * Turns what the host reports about keys, the mouse and windows into window messages and state
 * changes. The builders fill a HostEvent, and MakeWindowMessages carries it out through
 * MakeMessages. For keys and buttons the key table is updated before the message is posted, so a
 * handler that asks for the current state finds it already changed. Key, move, button, wheel and
 * close messages are posted, while the hit test and cursor messages are sent and reach the window
 * procedure at once. SendingEvents lets a waiting caller notice events that ran a procedure and
 * perhaps left nothing in the queue.
 */
#include "platform/internal/HostEvents.h"

#include "platform/Keyboard.h"
#include "platform/Messages.h"
#include "platform/WindowManager.h"
#include "platform/internal/WindowTable.h"

namespace Platform::Host {
namespace {

// Each coordinate goes through a signed 16-bit value, so a point left of or above the client area
// keeps its sign: x = -5 is stored as 0xFFFB and reads back as -5 when the word is taken as a
// short.
LPARAM PointLParam(POINT p) {
  return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x)), static_cast<WORD>(static_cast<short>(p.y)));
}

// Keeps GetCursorPos in step with the mouse.
void TrackCursor(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  SetCursorPos(client.x, client.y);
}

// Key and wheel input follows the keyboard focus, which may be another window than the one the
// host names; without a focus the host's window gets it.
HWND FocusOr(HWND hwnd) {
  HWND focus = GetFocus();
  return focus ? focus : hwnd;
}

// How many host events were handled by sending messages, so far.
unsigned long& SendingEventCount() {
  static unsigned long count = 0;
  return count;
}

UINT ButtonMessage(HostEvent::Button button, bool down) {
  switch (button) {
    case HostEvent::Button::Left: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case HostEvent::Button::Right: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case HostEvent::Button::Middle: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  return WM_NULL;
}

}  // namespace

HostEvent KeyEvent(HWND window, int usage, bool down, bool repeat, bool alt) {
  HostEvent event;
  event.kind = HostEvent::Kind::Key;
  event.window = window;
  event.key = KeyFromUsage(usage);
  event.down = down;
  event.repeat = repeat;
  event.alt = alt;
  return event;
}

HostEvent MouseEvent(HostEvent::Kind kind, HWND window, POINT at, WPARAM buttons) {
  HostEvent event;
  event.kind = kind;
  event.window = window;
  event.at = at;
  event.buttons = buttons;
  return event;
}

HostEvent WindowEvent(HostEvent::Kind kind, HWND window) {
  HostEvent event;
  event.kind = kind;
  event.window = window;
  return event;
}

namespace {
void MakeMessages(const HostEvent& event) {
  HWND hwnd = event.window;
  // The window may be gone by the time its event is carried out. Such an event is dropped before
  // it changes the key table or the cursor.
  if (!IsWindow(hwnd)) return;
  switch (event.kind) {
    case HostEvent::Kind::Key: {
      if (!event.key.virtualKey) return;
      Platform::Windows::NoteKey(event.key.virtualKey, event.key.scan, event.key.extended, event.down, event.repeat);
      // With Alt held, or for F10 even without it, the key makes the WM_SYSKEY messages instead of
      // the plain ones.
      const bool system = event.alt || event.key.virtualKey == VK_F10;
      const UINT message = event.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
      PostMessageA(FocusOr(hwnd), message, event.key.virtualKey,
                   KeyLParam(event.key, event.down, event.repeat, event.alt));
      return;
    }
    case HostEvent::Kind::MouseMove: {
      TrackCursor(hwnd, event.at);
      // The window sets the cursor for the point before the move arrives.
      POINT screen{};
      GetCursorPos(&screen);
      const LRESULT hit = SendMessageA(hwnd, WM_NCHITTEST, 0, PointLParam(screen));
      // The hit test ran the window procedure, which may have destroyed the window, so the handle
      // is tested again before each further message.
      if (IsWindow(hwnd))
        SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
      if (IsWindow(hwnd)) PostMessageA(hwnd, WM_MOUSEMOVE, event.buttons, PointLParam(event.at));
      return;
    }
    case HostEvent::Kind::MouseButton: {
      // A button is held after its press and free after its release.
      const WPARAM bit = event.button == HostEvent::Button::Left    ? kLeftButton
                         : event.button == HostEvent::Button::Right ? kRightButton
                                                                    : kMiddleButton;
      // The result is the same whether or not event.buttons already includes this change. With
      // left held, pressing right gives both bits, and releasing right leaves the left one.
      const WPARAM held = event.down ? (event.buttons | bit) : (event.buttons & ~bit);
      Platform::Windows::NoteButton(event.button == HostEvent::Button::Left    ? VK_LBUTTON
                                    : event.button == HostEvent::Button::Right ? VK_RBUTTON
                                                                               : VK_MBUTTON,
                                    event.down);
      TrackCursor(hwnd, event.at);
      PostMessageA(hwnd, ButtonMessage(event.button, event.down), held, PointLParam(event.at));
      return;
    }
    case HostEvent::Kind::Wheel: {
      if (!event.wheelSteps) return;
      // Steps are signed: -2 steps of WHEEL_DELTA (120) give -240, which travels in the high word
      // of wParam.
      const WORD delta = static_cast<WORD>(static_cast<short>(event.wheelSteps * WHEEL_DELTA));
      POINT screen{};
      GetCursorPos(&screen);  // the wheel message carries screen coordinates
      PostMessageA(FocusOr(hwnd), WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(event.buttons), delta),
                   PointLParam(screen));
      return;
    }
    case HostEvent::Kind::FocusGained:
      if (!IsIconic(hwnd)) SetActiveWindow(hwnd);
      return;
    case HostEvent::Kind::FocusLost: Platform::Windows::LoseActivation(hwnd); return;
    case HostEvent::Kind::Minimised:
      // CloseWindow minimises a window and does not destroy it. The test makes the report harmless
      // when the window is already iconic.
      if (!IsIconic(hwnd)) CloseWindow(hwnd);
      return;
    case HostEvent::Kind::Restored:
      if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
      return;
    case HostEvent::Kind::Close: PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); return;
  }
}

}  // namespace

unsigned long SendingEvents() { return SendingEventCount(); }

void MakeWindowMessages(const HostEvent& event) {
  // If the counter of procedure calls has moved, some window procedure ran during the event. The
  // event then counts once, however many calls it caused.
  const unsigned long calls = Platform::Windows::TheProcedureCalls();
  MakeMessages(event);
  if (Platform::Windows::TheProcedureCalls() != calls) ++SendingEventCount();
}

}  // namespace Platform::Host
