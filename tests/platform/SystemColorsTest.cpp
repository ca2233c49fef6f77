/*
 * Checks the system colours and the double-click time the layer reports, first their defaults and
 * then values a test has set. Changed values stay in force until ResetLayer restores the defaults,
 * so a test that sets them has to end with the reset.
 */
#include "platform/testing/SystemColors.h"

#include <gtest/gtest.h>

#include "platform/Windows.h"
#include "platform/testing/Reset.h"

namespace {

TEST(SystemColors, ClassicSchemeIsTheDefault) {
  struct Case {
    int index;
    DWORD color;
  };
  // The values are laid out as 0x00BBGGRR: 0x800000 is a dark blue, and 0x808000 mixes green and
  // blue to teal.
  const Case cases[] = {
      {COLOR_SCROLLBAR, 0xC0C0C0},
      {COLOR_BACKGROUND, 0x808000},
      {COLOR_ACTIVECAPTION, 0x800000},
      {COLOR_WINDOW, 0xFFFFFF},
      {COLOR_WINDOWTEXT, 0x000000},
      {COLOR_BTNFACE, 0xC0C0C0},
      {COLOR_BTNSHADOW, 0x808080},
      {COLOR_BTNHIGHLIGHT, 0xFFFFFF},
      {COLOR_3DDKSHADOW, 0x000000},
      {COLOR_3DLIGHT, 0xDFDFDF},
      {COLOR_INFOBK, 0xE1FFFF},
      {COLOR_HOTLIGHT, 0xFF0000},
      {COLOR_GRADIENTACTIVECAPTION, 0xD08410},
      {COLOR_MENUBAR, 0xC0C0C0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSysColor(c.index), c.color) << "index " << c.index;
  for (int index = 0; index <= COLOR_MENUBAR; ++index) EXPECT_EQ(GetSysColor(index) >> 24, 0u) << index;
}

TEST(SystemColors, IndexesWithoutAColourAnswerZero) {
  // 25 is a gap inside the range, while -1 and 31 lie just beyond its two ends.
  for (int index : {25, -1, 31, 1000}) EXPECT_EQ(GetSysColor(index), 0u) << index;
}

TEST(SystemColors, TestsChangeColoursAndDoubleClickTimeUntilTheReset) {
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  Platform::Test::SetSysColor(COLOR_BTNFACE, 0x123456);
  Platform::Test::SetSysColor(31, 0x654321);  // outside the table: ignored
  Platform::Test::SetDoubleClickTime(250);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0x123456u);
  EXPECT_EQ(GetSysColor(31), 0u);
  EXPECT_EQ(GetDoubleClickTime(), 250u);

  Platform::Test::ResetLayer();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
}

}  // namespace
