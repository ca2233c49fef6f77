#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/Core.h"
#include "platform/Windows.h"

namespace {

TEST(PrintBuffer, FormatToBufferSharesOneBuffer) {
  const char* first = Misc::FormatToBuffer("You now have %d grey keys!", 3);
  EXPECT_STREQ(first, "You now have 3 grey keys!");
  const char* second = Misc::FormatToBuffer("%03d,%03d", 7, 42);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "007,042");
  const std::string longText(5000, 'x');
  EXPECT_EQ(std::string(Misc::FormatToBuffer("%s", longText.c_str())), std::string(2999, 'x'));
}

TEST(PrintBuffer, TimeStampText) {
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  Platform::VirtualClock::Reset();
  Platform::VirtualClock::SetWallClock(1709989509, 250000);  // 2024-03-09 13:05:09.250 UTC
  EXPECT_STREQ(Misc::TimeStampText(), "<09.03.2024-14:05:09:250>");
}

}  // namespace
