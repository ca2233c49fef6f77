/*
 * Pins three lookups to fixed numbers: packing x and y into one 32-bit value, the table from
 * Windows virtual key codes to button numbers, and the display names of buttons. The button number
 * links the last two, since the key table yields it and the name lookup takes it. No service,
 * window or shared state is involved.
 */
#include "devices/InputEvent.h"

#include <gtest/gtest.h>

namespace {

using Ostra::DefaultButtonName;

TEST(InputEvent, PositionIsPackedInUnsigned32Bits) {
  EXPECT_EQ(Ostra::PackPosition(3, 5), 196613);
  EXPECT_EQ(Ostra::PackPosition(2, -1), 131071);  // y borrows from x
  EXPECT_EQ(Ostra::PackPosition(-1, 0), static_cast<std::int32_t>(0xFFFF0000u));
  // 40000 * 65536 is 2621440000, past the signed 32-bit maximum, so the expected value is built
  // unsigned and then cast; it comes out negative.
  EXPECT_EQ(Ostra::PackPosition(40000, 7), static_cast<std::int32_t>(40000u * 65536u + 7u));
}

// Codes without a button give 0, as 0x6C does. Two codes may share a button (0x6E and 0xBE both
// give 52), so the table has no unique inverse.
TEST(InputEvent, VirtualKeyTable) {
  const Ostra::tVirtualKeyTable t = Ostra::BuildVirtualKeyTable();
  struct Case {
    int code;
    int button;
  } cases[] = {{0x41, 30}, {0x61, 79}, {0x6C, 0},  {0xDB, 0},   {0xBA, 26},  {0x6E, 52}, {0xBE, 52}, {0x59, 21},
               {0x5A, 44}, {0x30, 11}, {0x7B, 88}, {0x28, 208}, {0x6F, 181}, {0xE2, 86}, {0x10, 42}, {0x00, 0}};
  for (const Case& c : cases) EXPECT_EQ(t[static_cast<size_t>(c.code)], c.button) << std::hex << c.code;
}

// The named buttons are the numbers other programs' key tables hold: each
// is the key's scan code, the keyboard's virtual key gives it, and its
// display name is the key's.
TEST(InputEvent, NamedButtonsAreTheirKeys) {
  const Ostra::tVirtualKeyTable keys = Ostra::BuildVirtualKeyTable();
  const struct {
    std::int32_t button;
    std::int32_t number;
    int virtualKey;
    const char* name;
  } cases[] = {
      {Ostra::IDB_ESCAPE, 1, 0x1B, "Escape"},  {Ostra::IDB_TAB, 15, 0x09, "Tab"},
      {Ostra::IDB_RETURN, 28, 0x0D, "Enter"},  {Ostra::IDB_LCONTROL, 29, 0x11, "LControl"},
      {Ostra::IDB_LSHIFT, 42, 0x10, "LShift"}, {Ostra::IDB_LALT, 56, 0x12, "LAlt"},
      {Ostra::IDB_SPACE, 57, 0x20, "Space"},   {Ostra::IDB_F3, 61, 0x72, "F3"},
      {Ostra::IDB_F11, 87, 0x7A, "F11"},       {Ostra::IDB_UP, 200, 0x26, "Up"},
      {Ostra::IDB_LEFT, 203, 0x25, "Left"},    {Ostra::IDB_RIGHT, 205, 0x27, "Right"},
      {Ostra::IDB_DOWN, 208, 0x28, "Down"},    {Ostra::IDB_DELETE, 211, 0x2E, "Delete"},
  };
  for (const auto& c : cases) {
    // Compares with a literal, so renumbering a constant fails here even if the key table moves
    // along with it.
    EXPECT_EQ(c.button, c.number) << c.name;
    EXPECT_EQ(keys[static_cast<size_t>(c.virtualKey)], c.button) << c.name;
    EXPECT_STREQ(DefaultButtonName(static_cast<std::uint32_t>(c.button)).CStr(), c.name);
  }
}

// Each joystick takes 36 numbers, four directions and then 32 buttons: 219 + 36 = 255 starts the
// second, and 255 + 4 + 31 = 290 is its last button. Past the end, 293 gives an empty name, not
// "na".
TEST(InputEvent, ButtonNames) {
  struct Case {
    unsigned button;
    const char* name;
  } cases[] = {{0, "na"},
               {1, "Escape"},
               {26, "\xDC"},
               {39, "\xD6"},
               {40, "\xC4"},
               {84, "na"},
               {158, "nax"},
               {160, "naz"},
               {206, "na"},
               {218, "Mouse Middle Button"},
               {219, "Joystick 1 left"},
               {222, "Joystick 1 down"},
               {223, "Joystick 1 Button 0"},
               {254, "Joystick 1 Button 31"},
               {255, "Joystick 2 left"},
               {290, "Joystick 2 Button 31"},
               {291, "Mousewheel up"},
               {292, "Mousewheel down"},
               {293, ""}};
  for (const Case& c : cases) EXPECT_STREQ(DefaultButtonName(c.button).CStr(), c.name) << c.button;
}

}  // namespace
