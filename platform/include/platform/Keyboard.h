// The keyboard and mouse-button state, and key messages turned into
// characters.
//
// Two tables of key states are kept. The physical one follows the machine as
// the host reports it (GetAsyncKeyState reads it); the queue's one follows the
// key messages as they are taken from the queue, so that TranslateMessage sees
// Shift, Ctrl and Caps Lock as they were when the key was pressed, even when
// later key messages are already waiting.
//
// TranslateMessage uses the US keyboard layout: WM_KEYDOWN makes WM_CHAR and
// WM_SYSKEYDOWN makes WM_SYSCHAR, placed at the front of the queue so that the
// character comes right after its key message.
#pragma once

#include "platform/Window.h"

// Virtual keys.
inline constexpr BYTE VK_LBUTTON = 0x01;
inline constexpr BYTE VK_RBUTTON = 0x02;
inline constexpr BYTE VK_MBUTTON = 0x04;
inline constexpr BYTE VK_BACK = 0x08;
inline constexpr BYTE VK_TAB = 0x09;
inline constexpr BYTE VK_RETURN = 0x0D;
inline constexpr BYTE VK_SHIFT = 0x10;
inline constexpr BYTE VK_CONTROL = 0x11;
inline constexpr BYTE VK_MENU = 0x12;
inline constexpr BYTE VK_CAPITAL = 0x14;
inline constexpr BYTE VK_ESCAPE = 0x1B;
inline constexpr BYTE VK_SPACE = 0x20;
inline constexpr BYTE VK_NUMPAD0 = 0x60;
inline constexpr BYTE VK_MULTIPLY = 0x6A;
inline constexpr BYTE VK_ADD = 0x6B;
inline constexpr BYTE VK_SUBTRACT = 0x6D;
inline constexpr BYTE VK_DECIMAL = 0x6E;
inline constexpr BYTE VK_DIVIDE = 0x6F;
inline constexpr BYTE VK_F1 = 0x70;
inline constexpr BYTE VK_F3 = 0x72;
inline constexpr BYTE VK_F10 = 0x79;
inline constexpr BYTE VK_F11 = 0x7A;
inline constexpr BYTE VK_LSHIFT = 0xA0;
inline constexpr BYTE VK_RSHIFT = 0xA1;
inline constexpr BYTE VK_LCONTROL = 0xA2;
inline constexpr BYTE VK_RCONTROL = 0xA3;
inline constexpr BYTE VK_LMENU = 0xA4;
inline constexpr BYTE VK_RMENU = 0xA5;
inline constexpr BYTE VK_OEM_1 = 0xBA;       // ;:
inline constexpr BYTE VK_OEM_PLUS = 0xBB;    // =+
inline constexpr BYTE VK_OEM_COMMA = 0xBC;   // ,<
inline constexpr BYTE VK_OEM_MINUS = 0xBD;   // -_
inline constexpr BYTE VK_OEM_PERIOD = 0xBE;  // .>
inline constexpr BYTE VK_OEM_2 = 0xBF;       // /?
inline constexpr BYTE VK_OEM_3 = 0xC0;       // `~
inline constexpr BYTE VK_OEM_4 = 0xDB;       // [{
inline constexpr BYTE VK_OEM_5 = 0xDC;       // \|
inline constexpr BYTE VK_OEM_6 = 0xDD;       // ]}
inline constexpr BYTE VK_OEM_7 = 0xDE;       // '"
inline constexpr BYTE VK_OEM_102 = 0xE2;     // the key next to left Shift

// The physical state of a key or mouse button: the high bit (0x8000) while it
// is down.
SHORT GetAsyncKeyState(int virtualKey);

namespace Platform::Windows {
// The host saw a key go down or up: the physical table follows. Shift, Ctrl
// and Alt keep their sides apart (scan code 0x36 is the right Shift; the
// extended flag marks the right Ctrl and Alt); the plain code is down while
// either side is. Caps Lock toggles on each press.
void NoteKey(BYTE virtualKey, BYTE scan, bool extended, bool down, bool repeat);
// The host saw a mouse button (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) change.
void NoteButton(BYTE button, bool down);
// A key message was taken from the queue: the queue's table follows.
void NoteKeyMessage(const MSG& msg);
}  // namespace Platform::Windows
