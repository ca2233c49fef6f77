/*
 * Checks the file helpers of Win::Util against real files in a temporary folder, plus a few
 * functions that work on text alone. Files are prepared and inspected through the fixture's
 * host-side functions, while the helpers get Windows paths from Win(), so the helpers do not vouch
 * for themselves. Faults stand in for failures that are hard to bring about. Settings of the whole
 * process, such as the current folder or the time zone, are put back before the results are
 * checked.
 */
#include "winhelpers/FileUtil.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/testing/Files.h"
#include "tests/support/Programs.h"
#include "tests/winhelpers/Fixture.h"

namespace {

using WinHelpersTest::HelpersTest;
using WinHelpersTest::ReadHostFile;
using WinHelpersTest::ScopedEnv;

// The system promises no order for directory entries, so listings are sorted before they are
// compared.
std::vector<std::string> Sorted(const std::vector<Vek::string>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.emplace_back(s.CStr());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FileUtilText, AppPathDropsOneReleaseOrDebugLevel) {
  // The folder name is matched without regard to case, and just one level goes: Debug\Release
  // loses Release and keeps Debug.
  const struct {
    const char* exe;
    const char* folder;
  } cases[] = {
      {"C:\\Games\\x\\Release\\game.exe", "C:\\Games\\x"}, {"C:\\Games\\x\\release\\game.exe", "C:\\Games\\x"},
      {"C:\\Games\\x\\Debug\\game.exe", "C:\\Games\\x"},   {"C:\\Games\\Debug\\Release\\game.exe", "C:\\Games\\Debug"},
      {"C:\\Games\\x\\game.exe", "C:\\Games\\x"},
  };
  for (const auto& c : cases) {
    Platform::Test::SetExecutablePath(c.exe);
    EXPECT_EQ(Win::Util::AppPath(), Vek::string(c.folder)) << c.exe;
  }
  Platform::Test::SetExecutablePath("");
}

TEST(FileUtilText, MatchWildcard) {
  // '*' may match nothing, '?' needs exactly one character, and case counts. "*x" against "xyx"
  // needs a second try: the star first stops at the leading x, then has to take "xy" so that the
  // last x fits.
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.dat", "level1.dat", true}, {"level?.dat", "level10.dat", false}, {"*", "", true},  {"a*b*c", "aXbYbZc", true},
      {"a*b", "aXbYc", false},       {"LEVEL1.DAT", "level1.dat", false},  {"?", "", false}, {"a**", "a", true},
      {"*x", "xyx", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Win::Util::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(FileUtilText, ReplacePrefixAndLongPath) {
  EXPECT_EQ(Win::Util::ReplaceAll("a\\.\\b", "\\.\\", "\\"), Vek::string("a\\b"));
  // Matches are taken from the left and do not overlap: the first two letters become "b" and the
  // third stays.
  EXPECT_EQ(Win::Util::ReplaceAll("aaa", "aa", "b"), Vek::string("ba"));
  // A null prefix counts as an empty one.
  EXPECT_EQ(Win::Util::PrefixText(nullptr, "x"), Vek::string("x"));
  EXPECT_EQ(Win::Util::PrefixText("", "x"), Vek::string("x"));
  EXPECT_EQ(Win::Util::PrefixText("ab", "x"), Vek::string("abx"));
  // Windows does not tidy up paths that begin with \\?\, so forward slashes and "\.\" must be
  // resolved before that prefix goes on.
  EXPECT_EQ(Win::Util::LongPathName("C:/a\\.\\b/c"), u"\\\\?\\C:\\a\\b\\c");
  // The two UTF-8 bytes C3 A9 become the single UTF-16 unit 00E9. A relative path gets the prefix
  // as well.
  EXPECT_EQ(Win::Util::LongPathName("rel\\\xC3\xA9"), u"\\\\?\\rel\\\u00E9");
}

class FileUtilTest : public HelpersTest {
 protected:
  // The file's access and modification times made so many seconds since 1970
  // (UTC).
  void SetFileTimes(const std::string& name, std::int64_t seconds) {
    const struct timeval times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    // A failed ASSERT leaves just this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    ASSERT_EQ(utimes(Host(name).c_str(), times), 0);
  }
};

TEST_F(FileUtilTest, ExistenceOfFilesAndFolders) {
  ASSERT_TRUE(temp_.WriteFile("f.txt", "x"));
  // Win() without a name is the temporary folder itself: FileExists is true for folders too, while
  // DirectoryExists is false for files.
  EXPECT_TRUE(Win::Util::FileExists(Win()));
  EXPECT_TRUE(Win::Util::DirectoryExists(Win()));
  EXPECT_TRUE(Win::Util::FileExists(Win("f.txt")));
  EXPECT_FALSE(Win::Util::DirectoryExists(Win("f.txt")));
  EXPECT_FALSE(Win::Util::DirectoryExists(Win("missing")));
  EXPECT_FALSE(Win::Util::DirectoryExists(Win("missing/deeper")));
}

TEST_F(FileUtilTest, CreateSubDirMakesEveryLevel) {
  // The second argument lists the characters that separate levels.
  EXPECT_TRUE(Win::Util::CreateSubDir(Win("a/b/c"), "\\/"));
  EXPECT_TRUE(Win::Util::DirectoryExists(Win("a/b/c")));
  // Again: nothing to make.
  {
    // The counter sees calls made during its lifetime. Zero means that levels already there are
    // found by looking, not by trying to make them again.
    Platform::Test::CallCounter made("CreateDirectoryW");
    EXPECT_TRUE(Win::Util::CreateSubDir(Win("a/b/c"), "\\/"));
    EXPECT_EQ(made.Count(), 0u);
  }
  // A trailing separator, forward slashes, and quotes around the path.
  EXPECT_TRUE(Win::Util::CreateSubDir(Win("d/e") + "\\", "\\/"));
  EXPECT_TRUE(Win::Util::DirectoryExists(Win("d/e")));
  const Vek::string slashes = Vek::ReplaceAll(Win("f/g"), "\\", "/");
  EXPECT_TRUE(Win::Util::CreateSubDir(slashes, "\\/"));
  EXPECT_TRUE(Win::Util::DirectoryExists(Win("f/g")));
  EXPECT_TRUE(Win::Util::CreateSubDir("\"" + Win("q/r") + "\"", "\\/"));
  EXPECT_TRUE(Win::Util::DirectoryExists(Win("q/r")));
}

TEST_F(FileUtilTest, CreateSubDirFromTheDriveRoot) {
  // "\home\..." is the current drive's root folder: the leading separator is kept.
  const Vek::string drive = Win();
  // Drops the drive letter and the colon, so "X:\dir" becomes "\dir".
  const Vek::string rooted = drive.SubStringFrom(2) + "\\lead\\x";
  ASSERT_EQ(rooted[0], '\\');
  EXPECT_TRUE(Win::Util::CreateSubDir(rooted, "\\/"));
  EXPECT_TRUE(Win::Util::DirectoryExists(Win("lead/x")));
}

TEST_F(FileUtilTest, CreateSubDirFailsOnAFileInTheWay) {
  ASSERT_TRUE(temp_.WriteFile("blocker", "x"));
  // A file cannot hold a folder, so making "sub" below it must fail.
  EXPECT_FALSE(Win::Util::CreateSubDir(Win("blocker/sub"), "\\/"));
  // Here the path itself is fine and the system call refuses, and that must reach the caller as
  // false.
  Platform::Faults::Fail("CreateDirectoryW", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(Win::Util::CreateSubDir(Win("denied"), "\\/"));
  EXPECT_FALSE(Win::Util::DirectoryExists(Win("denied")));
}

TEST_F(FileUtilTest, RemoveDirNeedsAnEmptyFolder) {
  ASSERT_TRUE(temp_.MakeFolder("full"));
  ASSERT_TRUE(temp_.WriteFile("full/x", "1"));
  EXPECT_FALSE(Win::Util::RemoveDir(Win("full")));
  ASSERT_TRUE(temp_.MakeFolder("empty"));
  EXPECT_TRUE(Win::Util::RemoveDir(Win("empty")));
  EXPECT_FALSE(Win::Util::DirectoryExists(Win("empty")));
}

TEST_F(FileUtilTest, Listings) {
  ASSERT_TRUE(temp_.MakeFolder("list"));
  ASSERT_TRUE(temp_.MakeFolder("list/sub1"));
  // A folder with a file-like name shows that folders are told apart by their attributes and not
  // by an extension.
  ASSERT_TRUE(temp_.MakeFolder("list/sub2.dat"));
  ASSERT_TRUE(temp_.WriteFile("list/a.dat", "1"));
  ASSERT_TRUE(temp_.WriteFile("list/b.txt", "2"));
  const std::string base = temp_.Windows("list") + "\\";

  // The old entry must be gone afterwards: ListSubDirs replaces the contents of the list. The
  // entries come back as full paths, without "." and "..".
  std::vector<Vek::string> dirs = {"stale"};
  Win::Util::ListSubDirs(Win("list") + "\\*", dirs);
  EXPECT_EQ(Sorted(dirs), (std::vector<std::string>{base + "sub1", base + "sub2.dat"}));

  std::vector<Vek::string> files;
  // The third argument decides whether folders are listed beside files.
  Win::Util::ListDirEntries(Win("list") + "\\*", files, false, true);
  EXPECT_EQ(Sorted(files), (std::vector<std::string>{base + "a.dat", base + "b.txt"}));

  // With false as the last argument the matches are added to what the list holds, so "kept"
  // survives. The pattern applies to folders as well, which brings in sub2.dat.
  std::vector<Vek::string> all = {"kept"};
  Win::Util::ListDirEntries(Win("list") + "\\*.dat", all, true, false);
  EXPECT_EQ(Sorted(all), (std::vector<std::string>{base + "a.dat", base + "sub2.dat", "kept"}));

  // The folder part ends at a forward slash too.
  std::vector<Vek::string> slashed;
  Win::Util::ListSubDirs(Win("list") + "/sub*", slashed);
  EXPECT_EQ(Sorted(slashed), (std::vector<std::string>{base + "sub1", base + "sub2.dat"}));

  // A folder that does not exist still empties the list, so no old entries pass for results.
  std::vector<Vek::string> none = {"x"};
  Win::Util::ListSubDirs(Win("missing") + "\\*", none);
  EXPECT_TRUE(none.empty());
}

TEST_F(FileUtilTest, PatternsWithoutAFolderSearchTheCurrentFolder) {
  ASSERT_TRUE(temp_.WriteFile("here.dat", "1"));
  ASSERT_TRUE(temp_.MakeFolder("inner"));
  // The current folder belongs to the whole process, so the old one is remembered first.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_TRUE(Platform::Test::SetCurrentFolder(temp_.Host()));
  std::vector<Vek::string> files, dirs;
  Win::Util::ListDirEntries("*.dat", files, false, true);
  Win::Util::ListSubDirs("*", dirs);
  // Goes back before the comparisons, so a mismatch cannot leave later tests in the temporary
  // folder.
  ASSERT_TRUE(Platform::Test::SetCurrentFolder(previous));
  // A pattern without a folder still yields full paths, built from the current folder.
  EXPECT_EQ(Sorted(files), (std::vector<std::string>{temp_.Windows("here.dat")}));
  EXPECT_EQ(Sorted(dirs), (std::vector<std::string>{temp_.Windows("inner")}));
}

TEST_F(FileUtilTest, CopyMoveAndRename) {
  ASSERT_TRUE(temp_.WriteFile("src", "source"));
  ASSERT_TRUE(temp_.WriteFile("old", "old"));
  // The last argument allows overwriting. Without it an existing target makes the copy fail and
  // keeps its contents.
  EXPECT_FALSE(Win::Util::CopyFileTo(Win("src"), Win("old"), false));
  EXPECT_EQ(ReadHostFile(Host("old")), "old");
  EXPECT_TRUE(Win::Util::CopyFileTo(Win("src"), Win("old"), true));
  EXPECT_EQ(ReadHostFile(Host("old")), "source");
  EXPECT_TRUE(Win::Util::CopyFileTo(Win("src"), Win("new"), false));
  EXPECT_EQ(ReadHostFile(Host("new")), "source");
  EXPECT_FALSE(Win::Util::CopyFileTo(Win("absent"), Win("x"), true));

  // Renaming has no overwrite option and refuses a target that exists. MoveFileTo below leaves
  // that choice to its caller.
  EXPECT_FALSE(Win::Util::RenameFileTo(Win("src"), Win("old")));
  EXPECT_TRUE(Win::Util::RenameFileTo(Win("src"), Win("renamed")));
  EXPECT_FALSE(Win::Util::FileExists(Win("src")));
  EXPECT_FALSE(Win::Util::MoveFileTo(Win("renamed"), Win("new"), false));
  EXPECT_TRUE(Win::Util::MoveFileTo(Win("renamed"), Win("new"), true));
  EXPECT_EQ(ReadHostFile(Host("new")), "source");
  EXPECT_TRUE(Win::Util::RemoveFile(Win("new")));
  // The file is already gone, and removing a missing file counts as a failure.
  EXPECT_FALSE(Win::Util::RemoveFile(Win("new")));
}

TEST_F(FileUtilTest, FileTimesAreUtcWhateverTheZone) {
  // Two seconds of slack on either side, because the file system's clock and time() need not agree
  // exactly.
  const std::int64_t before = static_cast<std::int64_t>(time(nullptr)) - 2;
  ASSERT_TRUE(temp_.WriteFile("t", "x"));
  const std::int64_t after = static_cast<std::int64_t>(time(nullptr)) + 2;
  ASSERT_NO_FATAL_FAILURE(SetFileTimes("t", 1614834367));  // 2021-03-04 05:06:07 UTC
  // Five hours behind UTC on that date: a time converted to the local zone would show hour 0 and
  // not 5.
  ScopedEnv zone("TZ", "EST5EDT");
  // Makes the C library take over the changed TZ, which localtime_r, for one, need not do by
  // itself.
  tzset();
  DateTime modified, created;
  EXPECT_TRUE(Win::Util::FileModificationTime(Win("t"), modified));
  EXPECT_TRUE(Win::Util::FileCreationTime(Win("t"), created));
  // The zone is dropped before the checks, as the results must not depend on it any more.
  unsetenv("TZ");
  tzset();
  EXPECT_TRUE(modified.IsUTC());
  EXPECT_EQ(modified.Year(), 2021);
  EXPECT_EQ(modified.Month(), 3);
  EXPECT_EQ(modified.Day(), 4);
  EXPECT_EQ(modified.Hour(), 5);
  EXPECT_EQ(modified.Minute(), 6);
  EXPECT_EQ(modified.Second(), 7);
  // Days of the week count from Monday as 0.
  EXPECT_EQ(modified.DayOfWeek(), 3);  // a Thursday
  // The creation time in UTC fields: the birth (now) where the file system
  // keeps it, else the earliest time, which the times set made 2021.
  EXPECT_TRUE(created.IsUTC());
  const std::int64_t born = created.ToTime64AsUTC();
  EXPECT_TRUE((born >= before && born <= after) || born == 1614834367) << born;
  DateTime untouched;
  EXPECT_FALSE(Win::Util::FileModificationTime(Win("missing"), untouched));
  // The file exists here, so this tells a failed time query apart from a missing file.
  Platform::Faults::Fail("GetFileTime", ERROR_ACCESS_DENIED);
  EXPECT_FALSE(Win::Util::FileModificationTime(Win("t"), untouched));
}

// The creation time is the file's birth where the file system keeps it, else
// the earliest of its times: never a later change of the contents.
TEST_F(FileUtilTest, FileCreationTimeIsNotTheModificationTime) {
  const std::int64_t before = static_cast<std::int64_t>(time(nullptr)) - 2;
  ASSERT_TRUE(temp_.WriteFile("born", "x"));
  const std::int64_t after = static_cast<std::int64_t>(time(nullptr)) + 2;
  // Both times lie in the future, so a helper that returned either would miss the range from
  // before to after. Setting them also stamps the inode's change time with the present, which
  // leaves that as the earliest time where no birth is kept.
  ASSERT_NO_FATAL_FAILURE(SetFileTimes("born", 1893456000));  // 2030-01-01 00:00:00 UTC, read and written
  DateTime created, modified;
  ASSERT_TRUE(Win::Util::FileCreationTime(Win("born"), created));
  ASSERT_TRUE(Win::Util::FileModificationTime(Win("born"), modified));
  EXPECT_EQ(modified.Year(), 2030);
  const std::int64_t seconds = created.ToTime64AsUTC();
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

// Times before 1970 are read back like later ones; only years before 1900
// are refused. A file system that cannot keep a time (ext4 stops in December
// 1901) leaves that case out.
TEST_F(FileUtilTest, FileTimesBefore1970) {
  // The rows hold a leap year's January, the last second before 1970, a time near the lower end of
  // signed 32-bit seconds, the first second of 1900, and the second before it, which is refused.
  // Weekdays start at Monday as 0, days of the year at 1.
  struct Case {
    std::int64_t seconds;
    bool read;
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
  } const cases[] = {
      {-312981904, true, 1960, 1, 31, 12, 34, 56, 6, 31}, {-1, true, 1969, 12, 31, 23, 59, 59, 2, 365},
      {-2147472000, true, 1901, 12, 14, 0, 0, 0, 5, 348}, {-2208988800, true, 1900, 1, 1, 0, 0, 0, 0, 1},
      {-2208988801, false, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  ASSERT_TRUE(temp_.WriteFile("old", "x"));
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(SetFileTimes("old", c.seconds));
    struct stat st;
    ASSERT_EQ(stat(Host("old").c_str(), &st), 0);
    // The time is read back from the host first: if the file system stored something else, the
    // case says nothing about the helper.
    if (st.st_mtime != c.seconds) continue;
    DateTime t;
    ASSERT_EQ(Win::Util::FileModificationTime(Win("old"), t), c.read) << c.seconds;
    // A refused time has no fields to compare.
    if (!c.read) continue;
    EXPECT_TRUE(t.IsUTC());
    EXPECT_EQ(t.Year(), c.year) << c.seconds;
    EXPECT_EQ(t.Month(), c.month) << c.seconds;
    EXPECT_EQ(t.Day(), c.day) << c.seconds;
    EXPECT_EQ(t.Hour(), c.hour) << c.seconds;
    EXPECT_EQ(t.Minute(), c.minute) << c.seconds;
    EXPECT_EQ(t.Second(), c.second) << c.seconds;
    EXPECT_EQ(t.DayOfWeek(), c.dayOfWeek) << c.seconds;
    EXPECT_EQ(t.DayOfYear(), c.dayOfYear) << c.seconds;
  }
}

TEST_F(FileUtilTest, SizesAndWholeFiles) {
  // The explicit length keeps the zero bytes, where a plain C string would end after the "a". 0xFF
  // is not valid UTF-8 and must come through unchanged.
  const std::string bytes("a\0b\0c\xFF", 6);
  ASSERT_TRUE(temp_.WriteFile("bin", bytes));
  // Starts at a wrong value to show that FileSize sets it, and that a failure sets it to 0.
  std::uint64_t size = 99;
  EXPECT_TRUE(Win::Util::FileSize(Win("bin"), size));
  EXPECT_EQ(size, 6u);
  EXPECT_FALSE(Win::Util::FileSize(Win("missing"), size));
  EXPECT_EQ(size, 0u);

  const ByteBuffer read = Win::Util::ReadWholeFile(Win("bin"));
  ASSERT_EQ(read.Size(), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.Data()), read.Size()), bytes);
  const Vek::string text = Win::Util::ReadFileToString(Win("bin"));
  EXPECT_EQ(std::string(text.CStr(), text.Length()), bytes);
  // A missing file gives an empty result, the same as an empty file would. A caller who must tell
  // them apart has to check for existence.
  EXPECT_EQ(Win::Util::ReadWholeFile(Win("missing")).Size(), 0u);
  EXPECT_EQ(Win::Util::ReadFileToString(Win("missing")).Length(), 0u);

  EXPECT_TRUE(Win::Util::WriteWholeFile(Win("out"), Vek::string("first")));
  // The shorter text replaces the longer one completely; writing over its start would leave
  // "2ndst".
  EXPECT_TRUE(Win::Util::WriteWholeFile(Win("out"), Vek::string("2nd")));
  EXPECT_TRUE(Win::Util::AppendToFile(Win("out"), ByteBuffer("+", 1)));
  // Appending creates a file that is not there yet.
  EXPECT_TRUE(Win::Util::AppendToFile(Win("fresh"), Vek::string("new")));
  EXPECT_EQ(ReadHostFile(Host("out")), "2nd+");
  EXPECT_EQ(ReadHostFile(Host("fresh")), "new");
  // The folder must exist, as writing does not create it.
  EXPECT_FALSE(Win::Util::WriteWholeFile(Win("missing/out"), Vek::string("x")));
}

// A whole file is written whole or not at all: on a full disk, or past a
// file-size limit the host holds the program to, the write answers false
// and the old file stays as it was, with nothing beside it.
TEST_F(FileUtilTest, WriteWholeFileKeepsTheOldFileWhenTheDiskRefuses) {
  ASSERT_TRUE(temp_.MakeFolder("files"));
  const Vek::string name = Win("files/out");
  // 33 bytes, so the limit of 8 set below is passed while "old" fits under it.
  const Vek::string text("a new text, longer than the limit");
  const ByteBuffer bytes(text.CStr(), text.Length());
  const struct {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so one loop can run both
    // overloads through the same checks.
    bool (*write)(const Vek::string& name, const Vek::string& text, const ByteBuffer& bytes);
  } writes[] = {
      {"bytes",
       [](const Vek::string& n, const Vek::string&, const ByteBuffer& b) { return Win::Util::WriteWholeFile(n, b); }},
      {"a text",
       [](const Vek::string& n, const Vek::string& t, const ByteBuffer&) { return Win::Util::WriteWholeFile(n, t); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    ASSERT_TRUE(Win::Util::WriteWholeFile(name, Vek::string("old")));
    // kAlways keeps the fault in place for repeated calls, so a second attempt inside the helper
    // cannot get through.
    Platform::Faults::Fail("WriteFile", ERROR_DISK_FULL, Platform::Faults::kAlways);
    // Clears the error first, so the code read below must come from this write.
    SetLastError(0);
    EXPECT_FALSE(w.write(name, text, bytes));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    Platform::Faults::ClearAll();
    EXPECT_EQ(ReadHostFile(Host("files/out")), "old");
    // Only the file itself may be in the folder: a temporary file left behind would appear here.
    EXPECT_EQ(temp_.Names("files"), std::vector<std::string>{"out"});

    TestPrograms::Programs programs;
    // The size limit holds for a whole process, so it is set in a child and the test program stays
    // free of it. The child's return value tells which step went wrong.
    const pid_t program = programs.Start([&] {
      if (!TestPrograms::LimitFileSize(8)) return 1;
      SetLastError(0);
      if (w.write(name, text, bytes)) return 2;
      return GetLastError() == ERROR_FILE_TOO_LARGE ? 0 : 3;
    });
    ASSERT_GT(program, 0);
    EXPECT_EQ(programs.Wait(program), 0) << "1: no limit; 2: answered true; 3: another reason";
    EXPECT_EQ(ReadHostFile(Host("files/out")), "old");
    EXPECT_EQ(temp_.Names("files"), std::vector<std::string>{"out"});
  }
  // With no fault and no limit the same write goes through, so the refusals above were not due to
  // the name or the bytes.
  EXPECT_TRUE(Win::Util::WriteWholeFile(name, bytes));
  EXPECT_EQ(ReadHostFile(Host("files/out")), text.CStr());
}

TEST_F(FileUtilTest, ReadWholeFileKeepsOnlyTheBytesRead) {
  ASSERT_TRUE(temp_.WriteFile("short", "0123456789"));
  // The read stops early: the buffer holds what arrived, not the file's size.
  Platform::Faults::Fail("ReadFile", ERROR_LOCK_VIOLATION, Platform::Faults::kAlways);
  const ByteBuffer read = Win::Util::ReadWholeFile(Win("short"));
  // Ten bytes were asked for and none arrived, so the size must be 0 and not 10.
  EXPECT_EQ(read.Size(), 0u);
}

// A file past 4 GiB (sparse here) does not fit a byte buffer: nothing is
// read, rather than the part its size's low 32 bits would name.
TEST_F(FileUtilTest, ReadWholeFileRefusesFilesPastFourGigabytes) {
  // The low 32 bits of this size are 5, just the length of "head!". A size cut to 32 bits would
  // therefore return that text as if it were the whole file.
  ASSERT_TRUE(temp_.WriteSparseFile("big", (1ull << 32) + 5, {{0, "head!"}}));
  std::uint64_t size = 0;
  EXPECT_TRUE(Win::Util::FileSize(Win("big"), size));
  EXPECT_EQ(size, (1ull << 32) + 5);
  EXPECT_EQ(Win::Util::ReadWholeFile(Win("big")).Size(), 0u);
}

TEST_F(FileUtilTest, AppDataFolders) {
  // Both lookups lead to the same "data" folder below the temporary one, so tests that use them
  // stay inside it.
  EXPECT_EQ(Win::Util::UserAppDataPath(), Vek::string(temp_.Windows("data").c_str()));
  EXPECT_EQ(Win::Util::CommonAppDataPath(), Vek::string(temp_.Windows("data").c_str()));
}

}  // namespace
