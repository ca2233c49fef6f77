#include "platform/FileInfo.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);

  ASSERT_TRUE(GetFileAttributesExW(Win("sub").c_str(), GetFileExInfoStandard, &data));
  EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(FileInfo, MissingNamesTellFileFromPath) {
  struct Case {
    const char* name;
    DWORD error;
  } cases[] = {
      {"missing.txt", ERROR_FILE_NOT_FOUND},
      {"sub/missing.txt", ERROR_FILE_NOT_FOUND},
      {"nofolder/missing.txt", ERROR_PATH_NOT_FOUND},
      {"nofolder/deeper/missing.txt", ERROR_PATH_NOT_FOUND},
      {"file.txt/inside", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    SetLastError(0);
    EXPECT_FALSE(GetFileAttributesExW(Win(c.name).c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(FileInfo, BadArgumentsAndNames) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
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

TEST(FileTime, UnixEpochIn1601Ticks) {
  FILETIME ft = Platform::FileTimeFromUnix(0, 0);
  std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  EXPECT_EQ(ticks, 116444736000000000ull);
  ft = Platform::FileTimeFromUnix(1, 250);
  ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  EXPECT_EQ(ticks, 116444736000000000ull + 10000000ull + 2ull);
}

}  // namespace
