/*
 * Translates between what hosts report about input and the forms the layer uses, through pure
 * functions over one constant table. A key starts as a USB HID usage, which KeyFromUsage turns
 * into a KeyCode; KeyNumber and KeyLParam then derive the device key number and the message lParam
 * from that code. The remaining functions convert hat bits, force magnitudes and scaled window
 * coordinates by arithmetic alone.
 */
#include "platform/internal/KeyUsages.h"

#include <algorithm>
#include <cstdint>

namespace Platform::Host {
namespace {

// One row per usage. Scan codes repeat across rows, as with Enter and keypad Enter (both 0x1C), so
// the extended flag is needed to tell such keys apart.
struct Entry {
  int usage;
  BYTE scan;
  bool extended;
  BYTE virtualKey;
};

// USB HID usages of the keyboard page with their scan codes and virtual keys.
constexpr Entry kKeys[] = {
    {0x04, 0x1E, false, 'A'},  {0x05, 0x30, false, 'B'},  {0x06, 0x2E, false, 'C'},  {0x07, 0x20, false, 'D'},
    {0x08, 0x12, false, 'E'},  {0x09, 0x21, false, 'F'},  {0x0A, 0x22, false, 'G'},  {0x0B, 0x23, false, 'H'},
    {0x0C, 0x17, false, 'I'},  {0x0D, 0x24, false, 'J'},  {0x0E, 0x25, false, 'K'},  {0x0F, 0x26, false, 'L'},
    {0x10, 0x32, false, 'M'},  {0x11, 0x31, false, 'N'},  {0x12, 0x18, false, 'O'},  {0x13, 0x19, false, 'P'},
    {0x14, 0x10, false, 'Q'},  {0x15, 0x13, false, 'R'},  {0x16, 0x1F, false, 'S'},  {0x17, 0x14, false, 'T'},
    {0x18, 0x16, false, 'U'},  {0x19, 0x2F, false, 'V'},  {0x1A, 0x11, false, 'W'},  {0x1B, 0x2D, false, 'X'},
    {0x1C, 0x15, false, 'Y'},  {0x1D, 0x2C, false, 'Z'},  {0x1E, 0x02, false, '1'},  {0x1F, 0x03, false, '2'},
    {0x20, 0x04, false, '3'},  {0x21, 0x05, false, '4'},  {0x22, 0x06, false, '5'},  {0x23, 0x07, false, '6'},
    {0x24, 0x08, false, '7'},  {0x25, 0x09, false, '8'},  {0x26, 0x0A, false, '9'},  {0x27, 0x0B, false, '0'},
    {0x28, 0x1C, false, 0x0D},  // Enter
    {0x29, 0x01, false, 0x1B},  // Escape
    {0x2A, 0x0E, false, 0x08},  // Backspace
    {0x2B, 0x0F, false, 0x09},  // Tab
    {0x2C, 0x39, false, 0x20},  // Space
    {0x2D, 0x0C, false, 0xBD}, {0x2E, 0x0D, false, 0xBB}, {0x2F, 0x1A, false, 0xDB}, {0x30, 0x1B, false, 0xDD},
    {0x31, 0x2B, false, 0xDC}, {0x32, 0x2B, false, 0xDC}, {0x33, 0x27, false, 0xBA}, {0x34, 0x28, false, 0xDE},
    {0x35, 0x29, false, 0xC0}, {0x36, 0x33, false, 0xBC}, {0x37, 0x34, false, 0xBE}, {0x38, 0x35, false, 0xBF},
    {0x39, 0x3A, false, 0x14},  // Caps Lock
    {0x3A, 0x3B, false, 0x70}, {0x3B, 0x3C, false, 0x71}, {0x3C, 0x3D, false, 0x72}, {0x3D, 0x3E, false, 0x73},
    {0x3E, 0x3F, false, 0x74}, {0x3F, 0x40, false, 0x75}, {0x40, 0x41, false, 0x76}, {0x41, 0x42, false, 0x77},
    {0x42, 0x43, false, 0x78}, {0x43, 0x44, false, 0x79}, {0x44, 0x57, false, 0x7A}, {0x45, 0x58, false, 0x7B},
    {0x46, 0x37, true, 0x2C},   // Print Screen
    {0x47, 0x46, false, 0x91},  // Scroll Lock
    {0x48, 0x45, false, 0x13},  // Pause
    {0x49, 0x52, true, 0x2D},   // Insert
    {0x4A, 0x47, true, 0x24},   // Home
    {0x4B, 0x49, true, 0x21},   // Page Up
    {0x4C, 0x53, true, 0x2E},   // Delete
    {0x4D, 0x4F, true, 0x23},   // End
    {0x4E, 0x51, true, 0x22},   // Page Down
    {0x4F, 0x4D, true, 0x27},   // Right
    {0x50, 0x4B, true, 0x25},   // Left
    {0x51, 0x50, true, 0x28},   // Down
    {0x52, 0x48, true, 0x26},   // Up
    {0x53, 0x45, true, 0x90},   // Num Lock
    {0x54, 0x35, true, 0x6F},   // keypad /
    {0x55, 0x37, false, 0x6A},  // keypad *
    {0x56, 0x4A, false, 0x6D},  // keypad -
    {0x57, 0x4E, false, 0x6B},  // keypad +
    {0x58, 0x1C, true, 0x0D},   // keypad Enter
    {0x59, 0x4F, false, 0x61}, {0x5A, 0x50, false, 0x62}, {0x5B, 0x51, false, 0x63}, {0x5C, 0x4B, false, 0x64},
    {0x5D, 0x4C, false, 0x65}, {0x5E, 0x4D, false, 0x66}, {0x5F, 0x47, false, 0x67}, {0x60, 0x48, false, 0x68},
    {0x61, 0x49, false, 0x69}, {0x62, 0x52, false, 0x60}, {0x63, 0x53, false, 0x6E},  // keypad .
    {0x64, 0x56, false, 0xE2},                                                        // the key next to left Shift
    {0x65, 0x5D, true, 0x5D},                                                         // Application
    {0xE0, 0x1D, false, 0x11},                                                        // left Ctrl
    {0xE1, 0x2A, false, 0x10},                                                        // left Shift
    {0xE2, 0x38, false, 0x12},                                                        // left Alt
    {0xE3, 0x5B, true, 0x5B},                                                         // left Windows
    {0xE4, 0x1D, true, 0x11},                                                         // right Ctrl
    {0xE5, 0x36, false, 0x10},                                                        // right Shift
    {0xE6, 0x38, true, 0x12},                                                         // right Alt
    {0xE7, 0x5C, true, 0x5C},                                                         // right Windows
};

}  // namespace

// A linear search in which the first match wins. An unknown usage gives the all-zero KeyCode,
// which KeyNumber in turn maps to 0.
KeyCode KeyFromUsage(int usage) {
  for (const Entry& e : kKeys)
    if (e.usage == usage) return KeyCode{e.scan, e.extended, e.virtualKey};
  return KeyCode{};
}

// Pause and Num Lock share scan code 0x45 in the table, with only Num Lock marked extended. The
// general rule would give them each other's numbers, so they are picked out by virtual key first.
int KeyNumber(const KeyCode& key) {
  constexpr BYTE kPause = 0x13, kNumLock = 0x90;
  if (key.virtualKey == kPause) return 0xC5;
  if (key.virtualKey == kNumLock) return 0x45;
  // Tested before the flag is added, so an extended key without a scan code gives 0 and not 0x80.
  if (key.scan == 0) return 0;
  return key.scan | (key.extended ? 0x80 : 0);
}

// Releasing right Ctrl (scan 0x1D, extended) without Alt gives 0xC11D0001: count 1, the scan code
// at bit 16, then bits 24, 30 and 31.
LPARAM KeyLParam(const KeyCode& key, bool down, bool repeat, bool alt) {
  // Built unsigned so that setting bit 31 on a release does not sign-extend when the value is
  // widened to LPARAM.
  std::uint32_t value = 1;
  value |= static_cast<std::uint32_t>(key.scan) << 16;
  if (key.extended) value |= 1u << 24;
  if (alt) value |= 1u << 29;
  // A release sets this bit whatever repeat says, since the key was down before it.
  if (!down || repeat) value |= 1u << 30;
  if (!down) value |= 1u << 31;
  return static_cast<LPARAM>(value);  // the 32 bits, zero-extended
}

LONG HatAngle(unsigned bits) {
  constexpr unsigned kUp = 1, kRight = 2, kDown = 4, kLeft = 8;
  // Opposite bits cancel as a pair and leave the other axis in force: up, down and right together
  // (7) read as plain right, 9000, while all four (15) read as centred.
  const bool up = (bits & kUp) && !(bits & kDown), down = (bits & kDown) && !(bits & kUp);
  const bool right = (bits & kRight) && !(bits & kLeft), left = (bits & kLeft) && !(bits & kRight);
  if (up) return right ? 4500 : left ? 31500 : 0;
  if (down) return right ? 13500 : left ? 22500 : 18000;
  if (right) return 9000;
  if (left) return 27000;
  return -1;
}

std::uint16_t RumbleStrength(LONG magnitude) {
  // Clamping first keeps the result within 16 bits: 10000 gives exactly 65535.
  const long long m = std::clamp<long long>(magnitude, 0, 10000);
  // Adding half the divisor rounds to nearest: 5000 gives 32768, where plain division would give
  // 32767.
  return static_cast<std::uint16_t>((m * 65535 + 5000) / 10000);
}

int ScaleToClient(int at, int shown, int size) {
  // Guards the division by shown, and keeps the clamp's upper bound, size - 1, from falling below
  // 0.
  if (shown <= 0 || size <= 0) return 0;
  // Multiplying in 64 bits before dividing avoids overflow and loses no precision early. With 1280
  // pixels shown for a size of 640, 400 maps to 200, and 1280 maps to 640, which the clamp lowers
  // to 639.
  const long long scaled = static_cast<long long>(at) * size / shown;
  return static_cast<int>(std::clamp<long long>(scaled, 0, size - 1));
}

}  // namespace Platform::Host
