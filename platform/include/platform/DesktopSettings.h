// Desktop settings the input service reads: the mouse-button swap, the
// keyboard's repeat delay and speed, and the keyboard layout's scan code to
// virtual key translation.
//
// The values are those of a default desktop (buttons not swapped, delay 1 =
// 500 ms, speed 31 = fastest) until a test changes them. The layout is the
// German one: Y and Z change places, the umlaut keys carry the OEM codes.
#pragma once

#include "platform/Types.h"

// GetSystemMetrics index: non-zero when the left and right mouse buttons are
// swapped.
inline constexpr int SM_SWAPBUTTON = 23;

// SystemParametersInfoA actions.
inline constexpr UINT SPI_GETKEYBOARDSPEED = 0x000A;  // 0 (slowest) to 31 (fastest) into a DWORD
inline constexpr UINT SPI_GETKEYBOARDDELAY = 0x0016;  // 0 (250 ms) to 3 (1 s) into an int

BOOL SystemParametersInfoA(UINT action, UINT param, PVOID value, UINT winIni);

// MapVirtualKeyA translations.
inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;

// Answers 0 when there is no translation. Scan codes to virtual keys do not
// tell the left and right Shift, Ctrl and Alt apart; the numeric pad's keys
// give their codes without Num Lock (arrows, Home, ...).
UINT MapVirtualKeyA(UINT code, UINT mapType);

namespace Platform::Windows {
// The mouse-button swap as GetSystemMetrics(SM_SWAPBUTTON) answers it.
bool MouseButtonsSwapped();
}  // namespace Platform::Windows
