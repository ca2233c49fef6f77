/*
 * Checks what GetFileAttributesExW tells about files and folders on the host, and which error it
 * leaves when it fails. Each fixture test works in a temporary folder of its own and passes names
 * in their Windows form. One test compares the times with those FindFirstFileExW and GetFileTime
 * give for the same file, and the last checks the conversion from Unix time to FILETIME on its
 * own, without a folder.
 */
#include "platform/FileInfo.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <ctime>
#include <string>

#include "platform/Errors.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/TempFolder.h"

namespace {

// A fresh folder holding "file.txt" (5 bytes) and the empty folder "sub".
class FileInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.WriteFile("file.txt", "hello"));
    ASSERT_TRUE(folder_.MakeFolder("sub"));
  }
  void TearDown() override { Platform::Faults::ClearAll(); }
  // The Windows form of a name below the folder, with the long-path prefix.
  std::u16string Win(const std::string& name) const {
    return u"\\\\?\\" + Platform::ToWindowsPath(folder_.Host() + "/" + name);
  }

  Platform::Test::TempFolder folder_;
};

TEST_F(FileInfo, FileAndFolder) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Win("file.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  // The high word steps once in 2^32 ticks of 100 ns, about 429 seconds, so it is nonzero for a
  // time later than the first minutes of 1601.
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);

  ASSERT_TRUE(GetFileAttributesExW(Win("sub").c_str(), GetFileExInfoStandard, &data));
  EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The error depends on the parent. Where the parent is a folder that lacks the last name, the file
// is not found; where it is missing or is itself a file, the path is not found. So
// "sub/missing.txt" and "file.txt/inside" answer differently though neither exists.
TEST_F(FileInfo, MissingNamesTellFileFromPath) {
  struct Case {
    const char* name;
    DWORD error;
  } cases[] = {
      {"missing.txt", ERROR_FILE_NOT_FOUND},          {"sub/missing.txt", ERROR_FILE_NOT_FOUND},
      {"nofolder/missing.txt", ERROR_PATH_NOT_FOUND}, {"nofolder/deeper/missing.txt", ERROR_PATH_NOT_FOUND},
      {"file.txt/inside", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Two rounds in a row can expect the same code, so a stale one would pass if it were not
    // cleared here.
    SetLastError(0);
    EXPECT_FALSE(GetFileAttributesExW(Win(c.name).c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(FileInfo, BadArgumentsAndNames) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // One thing is wrong per call: no name, no place for the answer, a level that is only the end of
  // the enumeration, then a wildcard. The wildcard gets the code for a bad name, not the one for a
  // missing file.
  EXPECT_FALSE(GetFileAttributesExW(nullptr, GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetFileAttributesExW(Win("file.txt").c_str(), GetFileExInfoStandard, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetFileAttributesExW(Win("file.txt").c_str(), GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetFileAttributesExW(Win("f*.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(FileInfo, InjectedFaultFailsTheCall) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  Platform::Faults::Fail("GetFileAttributesExW", ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(GetFileAttributesExW(Win("file.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(GetFileAttributesExW(Win("file.txt").c_str(), GetFileExInfoStandard, &data));
}

// Joins the two halves into one count of 100 ns ticks that can be compared; high 1 and low 2 give
// 4294967298. The high half is widened first, since shifting a 32-bit value by 32 is undefined.
std::uint64_t Ticks(const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; }

// Every call answers one creation time, and a later change of the file's
// other times (here into the future) does not move it.
TEST_F(FileInfo, CreationTimeIsTheSameEverywhereAndStaysPut) {
  // There are two seconds of slack on either side, since time() counts whole seconds and the file
  // system's clock need not agree with it exactly.
  const std::uint64_t before = Ticks(Platform::FileTimeFromUnix(time(nullptr) - 2, 0));
  ASSERT_TRUE(folder_.WriteFile("born.txt", "x"));
  const std::uint64_t after = Ticks(Platform::FileTimeFromUnix(time(nullptr) + 2, 0));
  const struct timeval later[2] = {{1893456000, 0}, {1893456000, 0}};  // 2030
  ASSERT_EQ(utimes((folder_.Host() + "/born.txt").c_str(), later), 0);

  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  ASSERT_TRUE(GetFileAttributesExW(Win("born.txt").c_str(), GetFileExInfoStandard, &attributes));
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileExW(Win("born.txt").c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr,
                                 0);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  HANDLE file = CreateFileW(Win("born.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME created{}, accessed{}, written{};
  ASSERT_TRUE(GetFileTime(file, &created, &accessed, &written));
  CloseHandle(file);

  EXPECT_GE(Ticks(created), before);
  EXPECT_LE(Ticks(created), after);
  EXPECT_EQ(Ticks(attributes.ftCreationTime), Ticks(created));
  EXPECT_EQ(Ticks(found.ftCreationTime), Ticks(created));
  // The stamp has no fraction of a second, so the write times must match it to the tick, which
  // also shows that utimes took effect.
  const std::uint64_t in2030 = Ticks(Platform::FileTimeFromUnix(1893456000, 0));
  for (const FILETIME& t : {written, attributes.ftLastWriteTime, found.ftLastWriteTime}) EXPECT_EQ(Ticks(t), in2030);
}

TEST(FileTime, UnixEpochIn1601Ticks) {
  FILETIME ft = Platform::FileTimeFromUnix(0, 0);
  std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  EXPECT_EQ(ticks, 116444736000000000ull);
  // One second is 10000000 ticks, and 250 ns are 2.5 ticks, which are cut to 2.
  ft = Platform::FileTimeFromUnix(1, 250);
  ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  EXPECT_EQ(ticks, 116444736000000000ull + 10000000ull + 2ull);
}

}  // namespace
