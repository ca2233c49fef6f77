/*
 * Turns input numbers from one form into another: a button number into its display name, a cursor
 * position into one integer, and a Windows virtual-key code into a button number. Keyboard and
 * mouse names come from a fixed table built at compile time, while joystick names are worked out
 * by arithmetic on each call. The functions keep no changing state, so they can be called in any
 * order.
 */
#include "devices/InputEvent.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/Keyboard.h"

namespace Ostra {
namespace {

// Rows 0 to 218, one for each number below IDB_JOY1_LEFT; a number used in kNames must stay below
// this.
constexpr int kNamedRows = 219;
// The copy stops after 24 characters to keep a terminator, so a longer name would be cut short.
constexpr int kRowBytes = 25;

struct NamedButton {
  std::uint8_t button;
  const char* name;
};

// Rows that read other than "na". The umlauts are Windows-1252 bytes.
constexpr NamedButton kNames[] = {
    {1, "Escape"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "Minus"},
    {13, "="},
    {14, "Back-Space"},
    {15, "Tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {25, "P"},
    {26, "\xDC"},
    {27, "Plus"},
    {28, "Enter"},
    {29, "LControl"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {39, "\xD6"},
    {40, "\xC4"},
    {41, "^"},
    {42, "LShift"},
    {43, "Backslash"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, "Komma"},
    {52, "Punkt"},
    {53, "Slash"},
    {54, "RShift"},
    {55, "Numpad Multiply"},
    {56, "LAlt"},
    {57, "Space"},
    {58, "Caps-Lock"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {69, "Num-Lock"},
    {70, "Scroll-Lock"},
    {71, "Numpad 7"},
    {72, "Numpad 8"},
    {73, "Numpad 9"},
    {74, "Numpad Minus"},
    {75, "Numpad 4"},
    {76, "Numpad 5"},
    {77, "Numpad 6"},
    {78, "Numpad Plus"},
    {79, "Numpad 1"},
    {80, "Numpad 2"},
    {81, "Numpad 3"},
    {82, "Numpad 0"},
    {83, "Numpad Komma"},
    {86, "Greater"},
    {87, "F11"},
    {88, "F12"},
    {156, "Numpad Enter"},
    {157, "RControl"},
    {158, "nax"},
    {160, "naz"},
    {181, "Numpad Divide"},
    {184, "RAlt"},
    {199, "Home"},
    {200, "Up"},
    {201, "PageUp"},
    {203, "Left"},
    {205, "Right"},
    {207, "End"},
    {208, "Down"},
    {209, "PageDown"},
    {210, "Insert"},
    {211, "Delete"},
    {212, "Mouse Left"},
    {213, "Mouse Right"},
    {214, "Mouse Up"},
    {215, "Mouse Down"},
    {216, "Mouse Left Button"},
    {217, "Mouse Right Button"},
    {218, "Mouse Middle Button"},
};

struct NameTable {
  char rows[kNamedRows][kRowBytes];
};

constexpr NameTable MakeNameTable() {
  NameTable t{};
  for (auto& row : t.rows) {
    row[0] = 'n';
    row[1] = 'a';
  }
  for (const NamedButton& n : kNames) {
    char* row = t.rows[n.button];
    // The filler has to go first, or a one-letter name would keep its second letter and "Q" would
    // read "Qa". The zeros also end the copied name.
    for (int i = 0; i < kRowBytes; ++i) row[i] = 0;
    for (int i = 0; n.name[i] && i < kRowBytes - 1; ++i) row[i] = n.name[i];
  }
  return t;
}

constexpr NameTable kNameTable = MakeNameTable();

struct VkRange {
  std::uint8_t first;
  std::initializer_list<std::uint8_t> buttons;
};

}  // namespace

Vek::string DefaultButtonName(std::uint32_t button) {
  if (button < static_cast<std::uint32_t>(kNamedRows)) return Vek::string(kNameTable.rows[button]);
  // The wheel numbers 291 and 292 are below IDB_COUNT, so they must be caught before the joystick
  // arithmetic; 291 would otherwise come out as "Joystick 2 left".
  if (button == IDB_MOUSEWHEEL_UP) return Vek::string("Mousewheel up");
  if (button == IDB_MOUSEWHEEL_DOWN) return Vek::string("Mousewheel down");
  if (button >= IDB_COUNT) return Vek::string();
  static const char* const kDirections[] = {"left", "right", "up", "down"};
  // Both joysticks use the same layout, 36 numbers apart. Button 259 gives (259 - 219) % 36 = 4,
  // which is past the four directions, and so reads "Joystick 2 Button 0".
  const std::uint32_t part = (button - IDB_JOY1_LEFT) % kJoystickButtonSpan;
  const int joystick = button < static_cast<std::uint32_t>(IDB_JOY2_LEFT) ? 1 : 2;
  char name[40];
  if (part < 4)
    std::snprintf(name, sizeof name, "Joystick %d %s", joystick, kDirections[part]);
  else
    std::snprintf(name, sizeof name, "Joystick %d Button %u", joystick, part - 4);
  return Vek::string(name);
}

std::int32_t PackPosition(std::int32_t x, std::int32_t y) {
  // Unsigned arithmetic keeps negative coordinates and overflow well defined. The parts are added,
  // not joined bitwise, so a negative y borrows from x: (1, -1) packs to 65535.
  const std::uint32_t packed = static_cast<std::uint32_t>(x) * 65536u + static_cast<std::uint32_t>(y);
  return static_cast<std::int32_t>(packed);
}

tVirtualKeyTable BuildVirtualKeyTable() {
  tVirtualKeyTable t{};
  // Each row gives a first code and the buttons for the codes that follow it without a gap, so the
  // order inside a row matters: 'A' is 30, 'B' is 48. A 0 holds the place of a code without a
  // button, and codes outside the rows stay 0 too.
  const VkRange ranges[] = {
      {VK_BACK, {14, 15}},
      {VK_RETURN, {28}},
      {VK_SHIFT, {42, 29, 56}},
      {VK_ESCAPE, {1}},
      {VK_SPACE, {57, 201, 209, 207, 199, 203, 200, 205, 208}},
      {0x2D, {210, 211}},
      {'0', {11, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {'A', {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44}},
      {VK_NUMPAD0, {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 55, 78, 0, 74, 52, 181}},
      {VK_F1, {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88}},
      {0x90, {69, 70}},
      {VK_OEM_1, {26, 27, 51, 12, 52, 43, 39}},
      {VK_OEM_5, {41, 13, 40}},
      {VK_OEM_102, {86}},
  };
  for (const VkRange& r : ranges) {
    std::size_t code = r.first;
    for (std::uint8_t b : r.buttons) t[code++] = b;
  }
  return t;
}

}  // namespace Ostra
