#include "core/WinUtil.h"

#include "platform/Errors.h"
#include "platform/test/TestControl.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A fresh folder holding the file "a.txt", named in Windows drive form.
class FileExists : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelvora_exists_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    host_ = pattern;
    FILE* f = std::fopen((host_ + "/a.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    root_ = "Z:" + host_;
    for (char& c : root_)
      if (c == '/') c = '\\';
  }
  void TearDown() override {
    std::remove((host_ + "/a.txt").c_str());
    rmdir(host_.c_str());
    Platform::Faults::ClearAll();
  }
  Vek::string Path(const char* name) const { return (root_ + "\\" + name).c_str(); }

  std::string host_;
  std::string root_;
};

TEST_F(FileExists, FilesAndFoldersThatAreThere) {
  EXPECT_TRUE(Win::Util::FileExists(Path("a.txt")));
  EXPECT_TRUE(Win::Util::FileExists(root_.c_str()));
  EXPECT_FALSE(Win::Util::FileExists(Path("b.txt")));
  EXPECT_FALSE(Win::Util::FileExists(Path("missing\\b.txt")));
}

TEST_F(FileExists, ErrorsThatMeanNothingIsThere) {
  struct Case {
    DWORD error;
    bool exists;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, false}, {ERROR_PATH_NOT_FOUND, false}, {ERROR_INVALID_DRIVE, false},
      {ERROR_NOT_READY, false},      {ERROR_BAD_NETPATH, false},    {ERROR_INVALID_PARAMETER, false},
      {ERROR_INVALID_NAME, false},   {ERROR_BAD_PATHNAME, false},   {ERROR_ACCESS_DENIED, true},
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
  EXPECT_FALSE(Win::Util::FileExists(Path("a*.txt")));
  EXPECT_FALSE(Win::Util::FileExists(""));
}

}  // namespace
