/*
 * Checks two sets of text helpers: formatting into a shared buffer with a time stamp, and building
 * file paths from the folder of the running program. The folder is derived from the executable's
 * path by a naming rule, kept after the first use, and then joined with formatted names. Because
 * that result is kept, each path test sets a fake executable path, clears the known flag and only
 * then asks for a path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "core/Core.h"
#include "core/internal/AppPath.h"
#include "platform/File.h"
#include "platform/Windows.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Files.h"

namespace {

TEST(PrintBuffer, FormatToBufferSharesOneBuffer) {
  const char* first = Misc::FormatToBuffer("You now have %d grey keys!", 3);
  EXPECT_STREQ(first, "You now have 3 grey keys!");
  const char* second = Misc::FormatToBuffer("%03d,%03d", 7, 42);
  // Both calls answer the same address, so the second overwrites the text the first pointer shows.
  // A caller that needs the text longer has to copy it.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "007,042");
  const std::string longText(5000, 'x');
  // Longer output is cut: 2999 characters remain of 5000.
  EXPECT_EQ(std::string(Misc::FormatToBuffer("%s", longText.c_str())), std::string(2999, 'x'));
}

TEST(PrintBuffer, TimeStampText) {
  // Fixes the local time zone, which the C library takes over with tzset. In early March it is one
  // hour ahead of UTC, so 13:05:09 prints as 14:05:09. The setting stays in force for the process.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  Platform::VirtualClock::Reset();
  // The second argument is in microseconds: 250000 prints as 250 milliseconds.
  Platform::VirtualClock::SetWallClock(1709989509, 250000);  // 2024-03-09 13:05:09.250 UTC
  EXPECT_STREQ(Misc::TimeStampText(), "<09.03.2024-14:05:09:250>");
}

}  // namespace

namespace {

struct FolderCase {
  std::u16string exe;
  std::u16string folder;
};

TEST(AppPath, FolderRule) {
  // A last folder ending in "release" is dropped first, in any case, then one ending in "debug".
  // So Debug\Release loses both, while Release\Debug loses just Debug. The match is at the end of
  // the name: PRERELEASE goes, Releases stays.
  const FolderCase cases[] = {
      {u"C:\\Game\\Release\\game.exe", u"C:\\Game\\"},
      {u"C:\\Game\\release\\game.exe", u"C:\\Game\\"},
      {u"C:\\Game\\RELEASE\\game.exe", u"C:\\Game\\"},
      {u"C:\\Game\\Debug\\game.exe", u"C:\\Game\\"},
      {u"C:\\Game\\Debug\\Release\\game.exe", u"C:\\Game\\"},
      {u"C:\\Game\\Release\\Debug\\game.exe", u"C:\\Game\\Release\\"},
      {u"C:\\Game\\PRERELEASE\\game.exe", u"C:\\Game\\"},
      {u"C:\\Game\\bin\\game.exe", u"C:\\Game\\bin\\"},
      {u"C:\\Game\\Releases\\game.exe", u"C:\\Game\\Releases\\"},
      {u"C:\\Release\\game.exe", u"C:\\"},
      {u"Release\\game.exe", u""},
      {u"game.exe", u""},
  };
  for (const FolderCase& c : cases) {
    EXPECT_EQ(Misc::ApplicationFolderOf(c.exe), c.folder) << Vek::Conversion::UTF16ToUTF8(c.exe).CStr();
  }
}

TEST(AppPath, JoinsFormattedNamesToTheFolder) {
  Platform::Test::SetExecutablePath("C:\\Game\\Release\\game.exe");
  // Makes the next call work out the folder again; otherwise a folder kept from an earlier test
  // would answer.
  Misc::TheApplicationFolder().known = false;
  EXPECT_EQ(Misc::ApplicationFolder(), Vek::string("C:\\Game\\"));
  EXPECT_EQ(Misc::AppFilePath("save.dat"), Vek::string("C:\\Game\\save.dat"));
  EXPECT_EQ(Misc::AppFilePath("levels\\level%d.dat", 1), Vek::string("C:\\Game\\levels\\level1.dat"));
  EXPECT_EQ(Misc::AppFilePath("\\shot.igf"), Vek::string("C:\\Game\\shot.igf"));
  EXPECT_EQ(Misc::AppFilePath("levels\\..\\jump.wav"), Vek::string("C:\\Game\\jump.wav"));
  EXPECT_EQ(Misc::AppFilePath(u"levels\\level%d.dat", 2), Vek::string("C:\\Game\\levels\\level2.dat"));
  // The wide name is converted to UTF-8, where this letter takes the two bytes C3 A4.
  EXPECT_EQ(Misc::AppFilePath(u"\u00e4.txt"), Vek::string("C:\\Game\\\xC3\xA4.txt"));
  Platform::Test::SetExecutablePath("C:\\Other\\game.exe");
  EXPECT_EQ(Misc::AppFilePath("save.dat"), Vek::string("C:\\Game\\save.dat"));  // worked out once
  // Takes the fake path away, but the folder already worked out stays known.
  Platform::Test::SetExecutablePath("");
}

TEST(AppPath, NamesThatDoNotFitGiveNothing) {
  Platform::Test::SetExecutablePath("C:\\Game\\game.exe");
  Misc::TheApplicationFolder().known = false;
  const std::string fits(2999, 'a');
  const std::string tooLong(3000, 'a');
  // The limit of 2999 applies to the formatted name alone; the 8 characters of "C:\\Game\\" come
  // on top.
  EXPECT_EQ(Misc::AppFilePath("%s", fits.c_str()).Length(), 8u + 2999u);
  // A name that is too long gives an empty text, where FormatToBuffer would cut it. A shortened
  // path could point to another file.
  EXPECT_EQ(Misc::AppFilePath("%s", tooLong.c_str()), Vek::string(""));
  EXPECT_EQ(Misc::AppFilePath(u"%s", tooLong.c_str()), Vek::string(""));
  EXPECT_EQ(Misc::AppFilePath(u"%s", fits.c_str()).Length(), 8u + 2999u);
  // The wide form counts UTF-16 units: 2999 two-byte letters fit, 3000 do not.
  std::string wideFits;
  for (int i = 0; i < 2999; ++i) wideFits += "\xC3\xA4";
  // Each letter is one UTF-16 unit but two bytes in the UTF-8 result, hence 8 + 5998.
  EXPECT_EQ(Misc::AppFilePath(u"%s", wideFits.c_str()).Length(), 8u + 2 * 2999u);
  EXPECT_EQ(Misc::AppFilePath(u"%s", (wideFits + "\xC3\xA4").c_str()), Vek::string(""));
  Platform::Test::SetExecutablePath("");
}

}  // namespace
