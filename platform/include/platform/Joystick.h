// The multimedia joystick calls of "winmm.dll": the first game controllers
// of the host's input devices as joysticks 0 and 1, axes 0 to 65535.
//
// Programs reach them through the module, never by linking; the functions
// are declared here for the module table.
#pragma once

#include "platform/Types.h"

inline constexpr UINT JOYERR_NOERROR = 0;
inline constexpr UINT JOYERR_PARMS = 165;
inline constexpr UINT JOYERR_UNPLUGGED = 167;
inline constexpr UINT JOYSTICKID1 = 0;
inline constexpr UINT JOYSTICKID2 = 1;
inline constexpr UINT JOY_BUTTON1 = 0x0001;
inline constexpr UINT JOY_BUTTON2 = 0x0002;
inline constexpr UINT JOY_BUTTON3 = 0x0004;
inline constexpr UINT JOY_BUTTON4 = 0x0008;

struct JOYINFO {
  UINT wXpos;
  UINT wYpos;
  UINT wZpos;
  UINT wButtons;
};
using LPJOYINFO = JOYINFO*;

using MMRESULT = UINT;
using JoyGetNumDevsProc = UINT (*)();
using JoyGetPosProc = MMRESULT (*)(UINT joystick, LPJOYINFO info);

namespace Platform::Winmm {
// The number of joysticks the driver supports (2).
UINT JoyGetNumDevs();
// Joystick 0 or 1: JOYERR_UNPLUGGED while no controller stands for it,
// JOYERR_PARMS for other numbers or a null record.
MMRESULT JoyGetPos(UINT joystick, LPJOYINFO info);
}  // namespace Platform::Winmm
