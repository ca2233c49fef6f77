/*
 * Checks how a list of source folders turns a relative name into a file: search order, removal,
 * duplicates, logged messages and opening. The locator is one shared instance, so tests add the
 * folders they need and the fixture takes them out again. Both folders hold both.txt with
 * different text and only B holds only.txt, so the result tells which folder answered.
 */
#include "core/FileLocator.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/TempFolder.h"
#include "tests/core/ViewerLog.h"

using Vek::IO::FileLocator;

namespace {

class Locator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(log_.Open());
    ASSERT_FALSE(temp_.Host().empty());
    ASSERT_TRUE(temp_.MakeFolder("A"));
    ASSERT_TRUE(temp_.MakeFolder("B"));
    ASSERT_TRUE(temp_.WriteFile("A/both.txt", "in A"));
    ASSERT_TRUE(temp_.WriteFile("B/both.txt", "in B"));
    ASSERT_TRUE(temp_.WriteFile("B/only.txt", "only B"));
    a_ = temp_.Windows("A");
    b_ = temp_.Windows("B");
  }
  void TearDown() override {
    // The instance outlives the test, and a folder left in it would break the test that expects an
    // empty list. This also runs when a folder was not added or is already gone.
    locator_.RemoveSourceFolder(a_.c_str());
    locator_.RemoveSourceFolder(b_.c_str());
  }

  FileLocator& locator_ = FileLocator::Instance();
  TestViewer::ViewerLog log_;
  Platform::Test::TempFolder temp_;
  std::string a_, b_;
};

TEST_F(Locator, EmptyListIsReported) {
  EXPECT_FALSE(locator_.FileExists("both.txt"));
  // FileExists logs nothing on a miss; LocateFile and OpenFile below add one line each, naming the
  // method that failed.
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_STREQ(locator_.LocateFile("both.txt"), "");
  Vek::IO::FileStream stream;
  EXPECT_FALSE(locator_.OpenFile("both.txt", stream));
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{
                "Vek::IO::FileLocator::LocateFile No source folders given when trying to open both.txt\n",
                "Vek::IO::FileLocator::OpenFile No source folders given when trying to open both.txt\n"}));
}

TEST_F(Locator, FirstFolderWins) {
  locator_.AddSourceFolder(a_.c_str());
  locator_.AddSourceFolder(b_.c_str());
  EXPECT_EQ(std::string(locator_.LocateFile("both.txt")), a_ + "\\both.txt");
  EXPECT_TRUE(locator_.FileExists("only.txt"));
  locator_.RemoveSourceFolder(a_.c_str());
  EXPECT_EQ(std::string(locator_.LocateFile("both.txt")), b_ + "\\both.txt");
  EXPECT_TRUE(log_.Lines().empty());

  EXPECT_FALSE(locator_.FileExists("none.txt"));
  EXPECT_STREQ(locator_.LocateFile("none.txt"), "");
  Vek::IO::FileStream missing;
  EXPECT_FALSE(locator_.OpenFile("none.txt", missing));
  EXPECT_EQ(log_.Lines(), (std::vector<std::string>{"Vek::IO::FileLocator::LocateFile File not found none.txt\n",
                                                    "Vek::IO::FileLocator::OpenFile File not found none.txt\n"}));
}

TEST_F(Locator, DuplicatesGoTogether) {
  // One removal drops both entries. If one stayed, both.txt would still be found.
  locator_.AddSourceFolder(a_.c_str());
  locator_.AddSourceFolder(a_.c_str());
  locator_.RemoveSourceFolder(a_.c_str());
  EXPECT_FALSE(locator_.FileExists("both.txt"));
}

TEST_F(Locator, OpenFileReadsFromTheFoundFolder) {
  locator_.AddSourceFolder(a_.c_str());
  locator_.AddSourceFolder(b_.c_str());
  Vek::IO::FileStream stream;
  ASSERT_TRUE(locator_.OpenFile("only.txt", stream));
  ASSERT_TRUE(stream.IsOpen());
  EXPECT_EQ(stream.GetPosition(), 0);
  // One byte more than the 6 read, zeroed, so the text is terminated for the string comparison.
  char text[7] = {};
  EXPECT_EQ(stream.ReadBlock(text, 6), 6u);
  EXPECT_STREQ(text, "only B");
}

}  // namespace
