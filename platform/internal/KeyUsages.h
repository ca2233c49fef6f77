// The pure pieces of the hosts' input: keyboard usages (the USB HID numbers
// that hosts report keys by; SDL's scan codes are these) turned into the
// keyboard's own scan codes, key numbers and virtual keys, the lParam of key
// messages, hats, rumble strengths and a point of a window shown scaled.
#pragma once

#include <cstdint>

#include "platform/Types.h"

namespace Platform::Host {

struct KeyCode {
  BYTE scan = 0;          // set-1 scan code; 0 for a key without one
  bool extended = false;  // the E0-prefixed keys (right Ctrl/Alt, arrows, keypad Enter and /, ...)
  BYTE virtualKey = 0;    // 0 when the key has none
};

// The code of a USB HID keyboard usage; all zero for an unknown usage.
KeyCode KeyFromUsage(int usage);

// The key number input devices report for a key: the scan code, with 0x80
// added for the E0-prefixed keys; Pause is 197 and Num Lock 69, the other way
// round from their extended flags. 0 for a key without a scan code.
int KeyNumber(const KeyCode& key);

// lParam of WM_KEYDOWN/WM_KEYUP and their WM_SYS forms: repeat count 1,
// scan code in bits 16-23, the extended flag in bit 24, Alt held in bit 29,
// the previous state in bit 30 (down before: a repeat, or any release) and
// the transition in bit 31 (set on release).
LPARAM KeyLParam(const KeyCode& key, bool down, bool repeat, bool alt);

// The client coordinate of a point in a window shown scaled: `at` of
// `shown` pixels maps into `size` pixels, clamped to the picture.
int ScaleToClient(int at, int shown, int size);

// A hat's direction (bits: 1 up, 2 right, 4 down, 8 left) in hundredths of
// a degree clockwise from up; -1 when centred or when the bits contradict
// each other (up with down, left with right, and nothing else).
LONG HatAngle(unsigned bits);

// The motor strength (0..65535) of a constant force of 0..10000.
std::uint16_t RumbleStrength(LONG magnitude);

}  // namespace Platform::Host
