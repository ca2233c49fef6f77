// The pure pieces of the hosts' input: keyboard usages (the USB HID numbers
// that hosts report keys by; SDL's scan codes are these) turned into the
// keyboard's own scan codes and virtual keys, the lParam of key messages, and
// a point of a window shown scaled.
#pragma once

#include "platform/Types.h"

namespace Platform::Host {

struct KeyCode {
  BYTE scan = 0;          // set-1 scan code; 0 for a key without one
  bool extended = false;  // the E0-prefixed keys (right Ctrl/Alt, arrows, keypad Enter and /, ...)
  BYTE virtualKey = 0;    // 0 when the key has none
};

// The code of a USB HID keyboard usage; all zero for an unknown usage.
KeyCode KeyFromUsage(int usage);

// lParam of WM_KEYDOWN/WM_KEYUP and their WM_SYS forms: repeat count 1,
// scan code in bits 16-23, the extended flag in bit 24, Alt held in bit 29,
// the previous state in bit 30 (down before: a repeat, or any release) and
// the transition in bit 31 (set on release).
LPARAM KeyLParam(const KeyCode& key, bool down, bool repeat, bool alt);

// The client coordinate of a point in a window shown scaled: `at` of
// `shown` pixels maps into `size` pixels, clamped to the picture.
int ScaleToClient(int at, int shown, int size);

}  // namespace Platform::Host
