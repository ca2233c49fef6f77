/*
 * Checks how the logging service routes a line by its category to the viewer window, to "log.txt"
 * in the application folder, to both or to neither. Each test gets a temporary folder posing as
 * the application folder and a viewer that records what arrives, so both destinations can be
 * compared exactly. The folder is worked out once and remembered, so whoever changes the
 * executable path must also clear that memory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Core.h"
#include "core/internal/AppPath.h"
#include "platform/File.h"
#include "platform/testing/Files.h"
#include "platform/testing/TempFolder.h"
#include "tests/core/ViewerLog.h"
#include "tests/support/HostFiles.h"

namespace {

using Lines = std::vector<std::string>;

// A logging service whose application folder is a fresh folder, with a
// viewer window that collects what is sent to it.
class DebugServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Host().empty());
    Platform::Test::SetExecutablePath(folder_.Windows("pelvora.exe"));
    // Clearing the flag makes the next lookup use the path just set; otherwise a folder from
    // earlier would be kept.
    Misc::TheApplicationFolder().known = false;
    ASSERT_TRUE(viewer_.Open());
  }
  void TearDown() override {
    Platform::Test::SetExecutablePath("");
    // The temporary folder goes away with the fixture, so later code must not find it remembered.
    Misc::TheApplicationFolder().known = false;
  }

  // "log.txt" as it stands, "" when there is none.
  std::string LogFile() const { return TestFiles::ReadHostFile(folder_.Host() + "/log.txt"); }
  // An empty file and a missing one both read as "", so existence needs its own check.
  bool LogFileExists() const { return std::ifstream(folder_.Host() + "/log.txt").good(); }

  Platform::Test::TempFolder folder_;
  TestViewer::ViewerLog viewer_;
  DebugService logger_;
};

// Neither asking for an unknown category nor logging to it switches anything on, and no empty file
// is left behind.
TEST_F(DebugServiceTest, AFreshServiceWritesNothing) {
  for (const char* name : {"Input.Full", "Sound.General", ""}) {
    EXPECT_FALSE(logger_.IsViewerOutput(name));
    EXPECT_FALSE(logger_.IsFileOutput(name));
    logger_.Log(name, "text");
    logger_.LogFormat(name, "%d", 5);
  }
  EXPECT_TRUE(viewer_.Lines().empty());
  EXPECT_FALSE(LogFileExists());
}

TEST_F(DebugServiceTest, SwitchingCreatesEntriesWithTheViewerOn) {
  logger_.SetFileOutput("Input.Full", true);
  EXPECT_TRUE(logger_.IsViewerOutput("Input.Full"));
  EXPECT_TRUE(logger_.IsFileOutput("Input.Full"));
  EXPECT_FALSE(logger_.IsViewerOutput("input.full"));  // another category

  logger_.SetViewerOutput("Sound.General", false);
  EXPECT_FALSE(logger_.IsViewerOutput("Sound.General"));
  EXPECT_FALSE(logger_.IsFileOutput("Sound.General"));
  logger_.SetFileOutput("Sound.General", true);
  EXPECT_FALSE(logger_.IsViewerOutput("Sound.General"));
  EXPECT_TRUE(logger_.IsFileOutput("Sound.General"));
}

// Log takes the text literally, so percent signs survive. Lines end with "\n" in the viewer and
// "\r\n" in the file.
TEST_F(DebugServiceTest, LinesGoWhereTheSwitchesSay) {
  logger_.SetViewerOutput("viewer", true);
  logger_.SetFileOutput("both", true);
  logger_.SetFileOutput("file", true);
  logger_.SetViewerOutput("file", false);
  logger_.Log("viewer", "to the viewer");
  logger_.Log("both", "100% both");
  logger_.Log("file", "%s to the file");
  logger_.Log("nowhere", "lost");
  EXPECT_EQ(viewer_.Lines(), (Lines{"to the viewer\n", "100% both\n"}));
  EXPECT_EQ(LogFile(), "100% both\r\n%s to the file\r\n");
}

// LogFormat checks the viewer switch first: with it off nothing reaches the file either, although
// Log would write there. With both on, both get the line.
TEST_F(DebugServiceTest, LogFormatNeedsTheViewerSwitch) {
  logger_.SetFileOutput("file", true);
  logger_.SetViewerOutput("file", false);
  logger_.LogFormat("file", "Poll failed %x", 0x10u);
  EXPECT_FALSE(LogFileExists());

  logger_.SetFileOutput("Input.General", true);
  logger_.LogFormat("Input.General", "Allocating %d Virtual Keys", 12);
  EXPECT_EQ(viewer_.Lines(), (Lines{"Allocating 12 Virtual Keys\n"}));
  EXPECT_EQ(LogFile(), "Allocating 12 Virtual Keys\r\n");
}

TEST_F(DebugServiceTest, EmptyAndLongTexts) {
  logger_.SetFileOutput("f", true);
  logger_.SetViewerOutput("f", false);
  logger_.Log("f", "");
  EXPECT_EQ(LogFile(), "\r\n");

  logger_.SetViewerOutput("v", true);
  const std::string longText(6000, 'x');
  logger_.LogFormat("v", "%s", longText.c_str());
  ASSERT_EQ(viewer_.Lines().size(), 1u);
  // Formatted text is cut at 4999 characters, and the line feed is added after the cut.
  EXPECT_EQ(viewer_.Lines()[0], std::string(4999, 'x') + "\n");
}

TEST_F(DebugServiceTest, AFileThatCannotBeOpenedLosesTheLine) {
  logger_.SetFileOutput("f", true);
  // The folder "missing" does not exist, so log.txt cannot be created in it. The viewer must still
  // get its line.
  Platform::Test::SetExecutablePath(folder_.Windows("missing\\pelvora.exe"));
  Misc::TheApplicationFolder().known = false;
  const std::string folder = Misc::ApplicationFolder().CStr();
  // Guards the subtraction below, which would wrap around for a shorter string.
  ASSERT_GE(folder.size(), 8u);
  ASSERT_EQ(folder.substr(folder.size() - 8), "missing\\");
  logger_.Log("f", "line");
  EXPECT_EQ(viewer_.Lines(), (Lines{"line\n"}));
  EXPECT_FALSE(LogFileExists());
}

}  // namespace
