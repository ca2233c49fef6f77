/*
 * Checks the arithmetic between the host's input values and what a Windows program reads, with
 * tables of inputs and results and no window or script. KeyFromUsage turns a keyboard usage into a
 * KeyCode of scan code, extended flag and virtual key; KeyNumber and KeyLParam start from such a
 * KeyCode. The remaining functions turn hat bits into angles, forces into rumble strengths and
 * shown pixels into client coordinates, and their cases dwell on clamping and rounding.
 */
#include "platform/internal/KeyUsages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Platform::Host {
namespace {

struct KeyCase {
  int usage;
  BYTE scan;
  bool extended;
  BYTE virtualKey;
};

TEST(KeyUsages, UsagesMapToScanCodesAndVirtualKeys) {
  // The extended flag is what tells keys with the same scan code apart: 0x1C is the main Enter
  // without it and the keypad's with it. The left and right Ctrl and Alt differ likewise, while
  // the two Shifts have scan codes of their own.
  const KeyCase cases[] = {
      {0x04, 0x1E, false, 'A'},  {0x1D, 0x2C, false, 'Z'},  {0x27, 0x0B, false, '0'},  {0x29, 0x01, false, 0x1B},
      {0x28, 0x1C, false, 0x0D}, {0x58, 0x1C, true, 0x0D},                              // both Enters
      {0x2C, 0x39, false, 0x20}, {0x3A, 0x3B, false, 0x70}, {0x45, 0x58, false, 0x7B},  // F1, F12
      {0x52, 0x48, true, 0x26},  {0x51, 0x50, true, 0x28},  {0x50, 0x4B, true, 0x25},  {0x4F, 0x4D, true, 0x27},
      {0x5C, 0x4B, false, 0x64},  // keypad 4 shares Left's code, not extended
      {0xE0, 0x1D, false, 0x11}, {0xE4, 0x1D, true, 0x11},  {0xE2, 0x38, false, 0x12}, {0xE6, 0x38, true, 0x12},
      {0xE1, 0x2A, false, 0x10}, {0xE5, 0x36, false, 0x10}, {0x54, 0x35, true, 0x6F},  {0x4C, 0x53, true, 0x2E},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.usage);
    const KeyCode k = KeyFromUsage(c.usage);
    EXPECT_EQ(k.scan, c.scan);
    EXPECT_EQ(k.extended, c.extended);
    EXPECT_EQ(k.virtualKey, c.virtualKey);
  }
}

TEST(KeyUsages, UnknownUsagesHaveNoCode) {
  // Zero in both fields stands for no key. Negative usages and those past the table must give it
  // too.
  for (int usage : {0, 1, 3, 0x100, -1, 0xE8}) {
    const KeyCode k = KeyFromUsage(usage);
    EXPECT_EQ(k.scan, 0) << usage;
    EXPECT_EQ(k.virtualKey, 0) << usage;
  }
}

TEST(SdlKeys, KeyNumbersOfInputDevices) {
  // The number is the scan code, plus 128 for an extended key: Enter is 0x1C, 28, and the keypad's
  // Enter 28 + 128 = 156.
  const struct {
    int usage;
    int number;
  } cases[] = {
      {0x04, 30},  {0x29, 1},   {0x28, 28},  {0x58, 156},  // A, Escape, both Enters
      {0x4F, 205}, {0x52, 200}, {0x5C, 75},                // Right, Up, keypad 4
      {0xE0, 29},  {0xE4, 157}, {0xE6, 184},               // the Ctrls, right Alt
      {0x54, 181}, {0x46, 183}, {0x4C, 211},               // keypad /, Print Screen, Delete
      {0x48, 197}, {0x53, 69},                             // Pause and Num Lock share a scan code
      {0x64, 86},  {0x00, 0},   {0x100, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyNumber(KeyFromUsage(c.usage)), c.number) << c.usage;
}

TEST(SdlKeys, HatDirectionsInHundredthsOfADegree) {
  // Bit 1 is up, 2 right, 4 down and 8 left; the angle runs clockwise from up, and -1 means
  // centred. Bits 3 lie halfway between 0 and 9000, so 4500; in 7, up and down cancel and right
  // remains.
  const struct {
    unsigned bits;
    LONG angle;
  } cases[] = {
      {0, -1},    {1, 0},     {3, 4500}, {2, 9000}, {6, 13500}, {4, 18000}, {12, 22500},
      {8, 27000}, {9, 31500}, {5, -1},   {10, -1},  {15, -1},   {7, 9000},  {13, 27000},  // opposite bits cancel
  };
  for (const auto& c : cases) EXPECT_EQ(HatAngle(c.bits), c.angle) << c.bits;
}

TEST(SdlKeys, RumbleStrengthOfAForce) {
  // Scales 0 to 10000 onto 0 to 65535, rounded to nearest: 1 gives 6.55, so 7, and 5000 gives
  // 32767.5, so 32768. Values outside the range are clamped.
  const struct {
    LONG magnitude;
    std::uint16_t strength;
  } cases[] = {{0, 0}, {1, 7}, {5000, 32768}, {10000, 65535}, {-300, 0}, {20000, 65535}};
  for (const auto& c : cases) EXPECT_EQ(RumbleStrength(c.magnitude), c.strength) << c.magnitude;
}

struct LParamCase {
  KeyCode key;
  bool down;
  bool repeat;
  bool alt;
  std::uint32_t expected;
};

TEST(KeyUsages, KeyLParamPacksCountScanFlagsAndTransition) {
  const LParamCase cases[] = {
      {{0x1E, false, 'A'}, true, false, false, 0x001E0001u},   // first press
      {{0x1E, false, 'A'}, true, true, false, 0x401E0001u},    // auto-repeat: was down
      {{0x1E, false, 'A'}, false, false, false, 0xC01E0001u},  // release
      {{0x48, true, 0x26}, true, false, false, 0x01480001u},   // extended key
      {{0x1D, true, 0x11}, false, false, false, 0xC11D0001u},  // extended release
      {{0x3E, false, 0x73}, true, false, true, 0x203E0001u},   // with Alt
  };
  for (const LParamCase& c : cases) {
    const LPARAM lp = KeyLParam(c.key, c.down, c.repeat, c.alt);
    // Compared as 64 bits, so a release whose top bit spread into the upper half would fail.
    EXPECT_EQ(static_cast<std::uint64_t>(lp), c.expected) << std::hex << c.expected;
  }
}

TEST(KeyUsages, ScaleToClientMapsShownPixelsIntoThePicture) {
  EXPECT_EQ(ScaleToClient(0, 1280, 640), 0);
  // Rounds down: 1279 * 640 / 1280 is 639.5 and gives 639, the last pixel inside the picture.
  EXPECT_EQ(ScaleToClient(1279, 1280, 640), 639);
  EXPECT_EQ(ScaleToClient(640, 1280, 640), 320);
  EXPECT_EQ(ScaleToClient(100, 320, 640), 200);  // shown smaller than the picture
  EXPECT_EQ(ScaleToClient(-5, 640, 640), 0);     // outside: clamped
  EXPECT_EQ(ScaleToClient(900, 640, 640), 639);
  EXPECT_EQ(ScaleToClient(10, 0, 640), 0);  // nothing shown
}

}  // namespace
}  // namespace Platform::Host
