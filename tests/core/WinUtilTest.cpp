/*
 * Checks Win::Util::FileExists against a real temporary folder and against Win32 errors forced on
 * GetFileAttributesExW. SetUp fills the folder before each test, and TearDown clears the injected
 * faults so that none reaches a later test.
 */
#include "core/WinUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Errors.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/TempFolder.h"

namespace {

// A fresh folder holding the file "a.txt", named in Windows drive form.
class FileExists : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here is fatal, so gtest skips the test body and nothing runs with root_ still
    // empty.
    ASSERT_TRUE(folder_.WriteFile("a.txt", ""));
    root_ = folder_.Windows();
  }
  void TearDown() override { Platform::Faults::ClearAll(); }
  Vek::string Path(const char* name) const { return (root_ + "\\" + name).c_str(); }

  Platform::Test::TempFolder folder_;
  std::string root_;
};

TEST_F(FileExists, FilesAndFoldersThatAreThere) {
  EXPECT_TRUE(Win::Util::FileExists(Path("a.txt")));
  EXPECT_TRUE(Win::Util::FileExists(root_.c_str()));
  EXPECT_FALSE(Win::Util::FileExists(Path("b.txt")));
  EXPECT_FALSE(Win::Util::FileExists(Path("missing\\b.txt")));
}

// The last three errors expect true: denied access, a sharing violation or a lock violation comes
// from something that is there but can't be used.
TEST_F(FileExists, ErrorsThatMeanNothingIsThere) {
  struct Case {
    DWORD error;
    bool exists;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, false},   {ERROR_PATH_NOT_FOUND, false}, {ERROR_INVALID_DRIVE, false},
      {ERROR_NOT_READY, false},        {ERROR_BAD_NETPATH, false},    {ERROR_INVALID_PARAMETER, false},
      {ERROR_INVALID_NAME, false},     {ERROR_BAD_PATHNAME, false},   {ERROR_ACCESS_DENIED, true},
      {ERROR_SHARING_VIOLATION, true}, {ERROR_LOCK_VIOLATION, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    Platform::Faults::Fail("GetFileAttributesExW", c.error);
    // b.txt is missing: only the injected error decides.
    EXPECT_EQ(Win::Util::FileExists(Path("b.txt")), c.exists);
  }
}

TEST_F(FileExists, MixedSlashesBadNamesAndEmptyPath) {
  EXPECT_TRUE(Win::Util::FileExists((root_ + "/a.txt").c_str()));  // forward slash kept as given
  // As a wildcard this would match a.txt, yet it must not count as an existing name.
  EXPECT_FALSE(Win::Util::FileExists(Path("a*.txt")));
  EXPECT_FALSE(Win::Util::FileExists(""));
}

}  // namespace
