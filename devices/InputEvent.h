// The vocabulary every user of the input service shares: the input event
// record, the device-independent button numbers with their display names, and
// the table from Windows virtual-key codes to button numbers.
#pragma once

#include <array>
#include <cstdint>

#include "core/String.h"

namespace Ostra {

enum eInputEventType : std::int32_t {
  IET_MOUSE = 1,     // param1 position, param2 buttons
  IET_CHAR = 2,      // param1 button of the character code, param2 the code
  IET_WHEEL_UP = 3,  // one per notch: position, buttons
  IET_WHEEL_DOWN = 4,
  IET_KEY_DOWN = 5,  // param1 Windows virtual-key code, param2 modifiers
  IET_KEY_UP = 6,
  IET_BUTTON_DOWN = 7,  // param1 button number, param2 modifiers (again at each repeat)
  IET_BUTTON_UP = 8,
  IET_VKEY_DOWN = 9,  // param1 virtual key, param2 modifiers (again at each repeat)
  IET_VKEY_UP = 10,
  IET_COMMAND = 11,  // text: the command's name
};

// Modifier bits of key events.
enum eInputModifiers : std::int32_t { IMOD_CTRL = 1, IMOD_SHIFT = 2, IMOD_ALT = 4 };
// Mouse-button bits.
enum eInputMouseButtons : std::int32_t { IMB_LEFT = 1, IMB_RIGHT = 2, IMB_MIDDLE = 4 };

struct tInputEvent {
  std::int32_t type = 0;
  std::int32_t param1 = 0;
  std::int32_t param2 = 0;
  Vek::string text;  // only for IET_COMMAND

  tInputEvent() = default;
  tInputEvent(std::int32_t t, std::int32_t p1, std::int32_t p2) : type(t), param1(p1), param2(p2) {}
};

// Button numbers: 1 to 211 are the keyboard's scan codes (the DIK numbering).
enum eInputDefaultButtons : std::int32_t {
  IDB_NONE = 0,
  IDB_ESCAPE = 1,
  IDB_TAB = 15,  // moves the focus in a component tree (with Shift, backward)
  IDB_RETURN = 28,
  IDB_LCONTROL = 29,
  IDB_LSHIFT = 42,
  IDB_RSHIFT = 54,
  IDB_LALT = 56,
  IDB_SPACE = 57,
  IDB_F3 = 61,   // the shell saves a screenshot
  IDB_F11 = 87,  // the shell shows or hides its console
  IDB_NUMPADENTER = 156,
  IDB_RCONTROL = 157,
  IDB_RALT = 184,
  IDB_UP = 200,
  IDB_LEFT = 203,
  IDB_RIGHT = 205,
  IDB_DOWN = 208,
  IDB_DELETE = 211,
  IDB_LAST_KEY = 211,
  IDB_MOUSE_LEFT = 212,  // moved left; then right, up, down
  IDB_MOUSE_RIGHT = 213,
  IDB_MOUSE_UP = 214,
  IDB_MOUSE_DOWN = 215,
  IDB_MOUSE_BUTTON_LEFT = 216,
  IDB_MOUSE_BUTTON_RIGHT = 217,
  IDB_MOUSE_BUTTON_MIDDLE = 218,
  IDB_JOY1_LEFT = 219,  // then right, up, down, buttons 0 to 31
  IDB_JOY1_RIGHT = 220,
  IDB_JOY1_UP = 221,
  IDB_JOY1_DOWN = 222,
  IDB_JOY1_BUTTON0 = 223,
  IDB_JOY2_LEFT = 255,
  IDB_JOY2_RIGHT = 256,
  IDB_JOY2_UP = 257,
  IDB_JOY2_DOWN = 258,
  IDB_JOY2_BUTTON0 = 259,
  IDB_MOUSEWHEEL_UP = 291,
  IDB_MOUSEWHEEL_DOWN = 292,
  IDB_COUNT = 293,
};

// Buttons per joystick in the numbering (4 directions and 32 buttons).
inline constexpr std::int32_t kJoystickButtonSpan = 36;

// The display name of a button number in Windows-1252 ("" above 292).
Vek::string DefaultButtonName(std::uint32_t button);

// The packed position of mouse events: x * 65536 + y in unsigned 32 bits.
std::int32_t PackPosition(std::int32_t x, std::int32_t y);

// The Windows virtual-key code to button number table (240 entries).
using tVirtualKeyTable = std::array<std::uint8_t, 240>;
tVirtualKeyTable BuildVirtualKeyTable();

}  // namespace Ostra
