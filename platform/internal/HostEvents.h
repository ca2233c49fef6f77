// What the machine tells about a top-level window (keys, the mouse, focus,
// minimising, closing) in a form of its own, and the window messages each
// event makes. The SDL host turns SDL's events into these; the headless host
// plays them from a test's script, so both deliver the same messages.
#pragma once

#include "platform/Types.h"
#include "platform/internal/KeyUsages.h"

namespace Platform::Host {

// The mouse buttons in wParam of mouse messages.
inline constexpr WPARAM kLeftButton = 0x0001;
inline constexpr WPARAM kRightButton = 0x0002;
inline constexpr WPARAM kMiddleButton = 0x0010;

struct HostEvent {
  enum class Kind { Key, MouseMove, MouseButton, Wheel, FocusGained, FocusLost, Minimised, Restored, Close };
  enum class Button { Left, Right, Middle };

  Kind kind = Kind::Key;
  HWND window = nullptr;  // the top-level window it happened to

  // Key: which key, pressed or released, an automatic repeat, Alt held.
  KeyCode key{};
  bool down = false;
  bool repeat = false;
  bool alt = false;

  // Mouse: the point in client coordinates, the buttons held once the event
  // happened (kLeftButton...), the button that changed, wheel notches
  // (positive away from the user).
  POINT at{0, 0};
  WPARAM buttons = 0;
  Button button = Button::Left;
  int wheelSteps = 0;
};

// A key event of a keyboard usage (the USB HID number of the key).
HostEvent KeyEvent(HWND window, int usage, bool down, bool repeat = false, bool alt = false);
// A mouse event at a client point.
HostEvent MouseEvent(HostEvent::Kind kind, HWND window, POINT at, WPARAM buttons = 0);
// An event that carries only its kind (focus, minimise, restore, close).
HostEvent WindowEvent(HostEvent::Kind kind, HWND window);

// Makes the event's messages: keys go to the focus window (the event's window
// when nothing has the focus), F10 and keys with Alt as the WM_SYS forms;
// keys and mouse buttons also update the physical key states; mouse messages
// go to the window and move the cursor, a move after the window was asked
// WM_NCHITTEST and sent WM_SETCURSOR for the point; the wheel goes to the
// focus window with the cursor's screen point. Focus gained activates the
// window (unless minimised), focus lost deactivates it, minimise and restore
// do what CloseWindow and ShowWindow(SW_RESTORE) do, close posts
// WM_SYSCOMMAND with SC_CLOSE. Events of windows that are gone are dropped.
void MakeWindowMessages(const HostEvent& event);

// How many host events so far made a message that was sent to a window
// procedure rather than posted (the activation's, minimising's and
// restoring's messages are all sent). A wait for messages that such an event
// comes in ends as for a posted message: the waiting loop looks at once at
// what the procedure changed.
unsigned long SendingEvents();

}  // namespace Platform::Host
