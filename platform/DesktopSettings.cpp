/*
 * Answers the desktop queries from one shared settings object and translates between scan codes
 * and virtual keys through a fixed table. The table is indexed by scan code, so that direction is
 * a lookup and the other is a search.
 */
#include "platform/DesktopSettings.h"

#include <array>

#include "platform/internal/DesktopSettings.h"

namespace Platform::Windows {
namespace {

// Scan codes 0x01 to 0x58 of the German layout.
constexpr std::array<BYTE, 0x59> kScanToVk = {
    0,    0x1B, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',  '9',  '0',  0xDB, 0xDD, 0x08, 0x09,  // 0x00
    'Q',  'W',  'E',  'R',  'T',  'Z',  'U',  'I',  'O',  'P',  0xBA, 0xBB, 0x0D, 0x11, 'A',  'S',   // 0x10
    'D',  'F',  'G',  'H',  'J',  'K',  'L',  0xC0, 0xDE, 0xDC, 0x10, 0xBF, 'Y',  'X',  'C',  'V',   // 0x20
    'B',  'N',  'M',  0xBC, 0xBE, 0xBD, 0x10, 0x6A, 0x12, 0x20, 0x14, 0x70, 0x71, 0x72, 0x73, 0x74,  // 0x30
    0x75, 0x76, 0x77, 0x78, 0x79, 0x90, 0x91, 0x24, 0x26, 0x21, 0x6D, 0x25, 0x0C, 0x27, 0x6B, 0x23,  // 0x40
    0x28, 0x22, 0x2D, 0x2E, 0,    0,    0xE2, 0x7A, 0x7B,                                            // 0x50
};

}  // namespace

bool MouseButtonsSwapped() { return Internal::TheDesktopSettings().swapped; }

}  // namespace Platform::Windows

// Handed out as a mutable reference to the one instance, so a change made through it shows in the
// next query.
Platform::Internal::DesktopSettings& Platform::Internal::TheDesktopSettings() {
  static DesktopSettings settings;
  return settings;
}

// The type behind value depends on the action: an int for the delay, a DWORD for the speed. Other
// actions return FALSE and write nothing.
BOOL SystemParametersInfoA(UINT action, UINT, PVOID value, UINT) {
  const auto& s = Platform::Internal::TheDesktopSettings();
  if (!value) return FALSE;
  switch (action) {
    case SPI_GETKEYBOARDDELAY: *static_cast<int*>(value) = s.keyboardDelay; return TRUE;
    case SPI_GETKEYBOARDSPEED: *static_cast<DWORD*>(value) = static_cast<DWORD>(s.keyboardSpeed); return TRUE;
    default: return FALSE;
  }
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  using Platform::Windows::kScanToVk;
  if (mapType == MAPVK_VSC_TO_VK) return code < kScanToVk.size() ? kScanToVk[code] : 0;
  if (mapType == MAPVK_VK_TO_VSC) {
    // Unused table slots hold 0, so without this check code 0 would match the slot at 0x54.
    if (code == 0) return 0;
    // The lowest scan code wins where a key appears twice: 0x10 stands at 0x2A and 0x36, and 0x2A
    // is returned.
    for (UINT scan = 1; scan < kScanToVk.size(); ++scan)
      if (kScanToVk[scan] == code) return scan;
  }
  return 0;
}
