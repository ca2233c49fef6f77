/*
 * Checks the three free logging functions, which format a text, add prefix and tag, and send it to
 * another window as WM_COPYDATA. A test window plays the viewer and a message capture records the
 * bytes that reach it. The output mask is consulted first, then the line goes to the platform
 * layer's log sink, then the viewer is looked up by its title; the return value tells whether a
 * viewer got the line. Mask, prefix and sink are shared by the whole process, so tests must put
 * them back.
 */
#include "core/Debug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/XML.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"

namespace {

LRESULT ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Plain pointers to the variadic functions let a table run the same checks on all three variants.
bool (*const kLog)(const char*, ...) = LogToViewer;
bool (*const kWarning)(const char*, ...) = LogWarningToViewer;
bool (*const kError)(const char*, ...) = LogErrorToViewer;

using Texts = std::vector<std::pair<std::string, DWORD>>;

// A viewer window titled "Logwell V2" and a capture of what reaches it.
class Debug : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ViewerProc;
    wc.lpszClassName = "ViewerClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // The title is what the lookup goes by; a window of the same class titled "Logwell V1" is not
    // taken for the viewer.
    viewer_ = CreateWindowExA(0, "ViewerClass", "Logwell V2", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(viewer_, nullptr);
  }
  void TearDown() override {
    // 11 is 8 + 2 + 1, the bits for plain lines, errors and warnings.
    LogSettings::Instance().OutputMask = 11;
    LogSettings::Instance().Prefix = "";
  }

  // The texts that reached the viewer, each with the cbData it came with.
  Texts Received() const {
    Texts texts;
    for (const auto& m : capture_.Of(WM_COPYDATA)) {
      EXPECT_EQ(m.hwnd, viewer_);
      EXPECT_EQ(m.wParam, 0u);
      // The copied bytes and the announced size are kept apart, so a size that disagrees with the
      // content shows up.
      texts.emplace_back(std::string(m.payload.begin(), m.payload.end()), m.copyBytes);
    }
    return texts;
  }

  HWND viewer_ = nullptr;
  Platform::Test::MessageCapture capture_;
};

// The size counts the closing zero: tag 9, text 1, line feed and zero make 12 for the warning.
// Expected strings are given with a length to keep that zero. A text that ends in a line feed
// still gets another one.
TEST_F(Debug, EachVariantSendsTagTextLineFeedAndZero) {
  EXPECT_TRUE(LogWarningToViewer("x"));
  EXPECT_TRUE(LogErrorToViewer("x"));
  EXPECT_TRUE(LogToViewer("x"));
  EXPECT_TRUE(LogToViewer("%d-%s", 42, "y"));
  EXPECT_TRUE(LogToViewer("%s", ""));
  EXPECT_TRUE(LogToViewer("ends\n"));
  EXPECT_EQ(Received(), (Texts{{std::string("[Warning]x\n\0", 12), 12},
                               {std::string("[Error]x\n\0", 10), 10},
                               {std::string("x\n\0", 3), 3},
                               {std::string("42-y\n\0", 6), 6},
                               {std::string("\n\0", 2), 2},
                               {std::string("ends\n\n\0", 7), 7}}));
}

// The prefix comes first and counts towards the size: 5 + 9 + 1 + 2 = 17.
TEST_F(Debug, PrefixStandsBeforeTheTag) {
  LogSettings::Instance().Prefix = "App: ";
  LogWarningToViewer("x");
  LogToViewer("y");
  EXPECT_EQ(Received(), (Texts{{std::string("App: [Warning]x\n\0", 17), 17}, {std::string("App: y\n\0", 8), 8}}));
}

// Bit 1 switches warnings, bit 2 errors and bit 8 plain lines; bit 4 alone lets nothing through.
TEST_F(Debug, MaskSwitchesEachVariantBeforeAnyLookup) {
  struct Case {
    int mask;
    bool log, warning, error;
  } cases[] = {
      {11, true, true, true},  {3, false, true, true},   {8, true, false, false},  {1, false, true, false},
      {2, false, false, true}, {4, false, false, false}, {0, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    LogSettings::Instance().OutputMask = c.mask;
    capture_.Clear();
    Platform::Test::CallCounter lookups("FindWindowA");
    EXPECT_EQ(LogToViewer("a"), c.log);
    EXPECT_EQ(LogWarningToViewer("b"), c.warning);
    EXPECT_EQ(LogErrorToViewer("c"), c.error);
    unsigned on = unsigned(c.log) + unsigned(c.warning) + unsigned(c.error);
    // One lookup per enabled call shows that a masked call returns before it searches for the
    // window.
    EXPECT_EQ(lookups.Count(), on);
    EXPECT_EQ(Received().size(), on);
  }
}

TEST_F(Debug, NoViewerNoMessage) {
  HWND bystander = CreateWindowExA(0, "ViewerClass", "Logwell V1", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(viewer_);
  capture_.Clear();
  EXPECT_FALSE(LogToViewer("a"));
  EXPECT_FALSE(LogWarningToViewer("b"));
  EXPECT_FALSE(LogErrorToViewer("c"));
  EXPECT_TRUE(capture_.Of(WM_COPYDATA).empty());
  // The similar window is still open, so the calls failed because of its title and not because it
  // had gone.
  EXPECT_TRUE(IsWindow(bystander));
}

// The viewer may be closed and reopened at any time. A handle kept from the first message would
// point to the destroyed window.
TEST_F(Debug, ViewerIsLookedUpForEveryMessage) {
  LogToViewer("first");
  DestroyWindow(viewer_);
  viewer_ = CreateWindowExA(0, "ViewerClass", "Logwell V2", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  capture_.Clear();
  EXPECT_TRUE(LogToViewer("second"));
  EXPECT_EQ(Received(), (Texts{{std::string("second\n\0", 8), 8}}));
}

// The limit applies to the text without its tag. A full warning thus carries 9 + 4998 + 2 = 5009
// bytes.
TEST_F(Debug, LongTextsFitWholeOrAreCut) {
  struct Case {
    bool (*log)(const char*, ...);
    size_t tag;   // bytes of the tag
    size_t fits;  // longest text sent whole
  } cases[] = {{kLog, 0, 24999}, {kWarning, 9, 4998}, {kError, 7, 4998}};
  for (const auto& c : cases) {
    for (size_t length : {c.fits, c.fits + 1, c.fits + 5000}) {
      SCOPED_TRACE(length);
      capture_.Clear();
      std::string text(length, 'a');
      // The last letter differs so that a text sent whole can be told from a cut one, which ends
      // in 'a'.
      text.back() = 'z';
      EXPECT_TRUE(c.log("%s", text.c_str()));
      auto got = Received();
      ASSERT_EQ(got.size(), 1u);
      size_t kept = std::min(length, c.fits);
      EXPECT_EQ(got[0].second, c.tag + kept + 2);
      EXPECT_EQ(got[0].first.substr(c.tag), text.substr(0, kept) + std::string("\n\0", 2));
    }
  }
}

// Sending waits for the receiver, so the inner call runs while the outer one is still under way.
// Both texts must arrive intact.
TEST_F(Debug, ViewerThatLogsWhileReceiving) {
  static int depth;
  depth = 0;  // the test may run more than once in a process
  // The unary plus turns the lambda into a plain function pointer. Such a lambda cannot capture,
  // which is why depth is static.
  SetWindowLongPtrA(viewer_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                      // Only the first message logs again; without the counter each inner line
                      // would cause another one.
                      if (m == WM_COPYDATA && depth++ == 0) LogToViewer("inner");
                      return DefWindowProcA(h, m, w, l);
                    }));
  EXPECT_TRUE(LogToViewer("outer"));
  auto got = Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, std::string("outer\n\0", 7));
  EXPECT_EQ(got[1].first, std::string("inner\n\0", 7));
}

// The sink is a plain function without a context argument, so its lines go to a list reachable
// from anywhere. The list outlives a test and has to be cleared before use.
std::vector<std::string>& SunkLines() {
  static std::vector<std::string> lines;
  return lines;
}

// The layer's log sink gets every line the mask lets through, with its
// prefix and tag and without the line feed, whether a viewer is open or not;
// the lines do not join the layer's own kept lines.
TEST_F(Debug, LinesAlsoReachTheLayersLogSink) {
  SunkLines().clear();
  Platform::SetLogSink([](const char* line) { SunkLines().emplace_back(line); });
  LogSettings::Instance().Prefix = "app: ";
  LogSettings::Instance().OutputMask = 8 | 2;
  EXPECT_TRUE(LogToViewer("one %d", 1));
  EXPECT_FALSE(LogWarningToViewer("masked"));
  DestroyWindow(viewer_);
  // The result is false for want of a viewer, yet the sink still receives the line.
  EXPECT_FALSE(LogErrorToViewer("no viewer %s", "open"));
  // The sink must be removed before the test ends, or later tests would add to the list.
  Platform::SetLogSink(nullptr);
  EXPECT_FALSE(LogToViewer("after the sink"));
  EXPECT_EQ(SunkLines(), (std::vector<std::string>{"app: one 1", "app: [Error]no viewer open"}));
  EXPECT_TRUE(Platform::LoggedLines().empty());
}

// A program without a viewer learns from the sink why a document did not
// load: a broken one says what is wrong with it, a missing one says nothing
// of the kind.
TEST_F(Debug, AFailedLoadSaysWhyOnTheLogSink) {
  DestroyWindow(viewer_);
  SunkLines().clear();
  Platform::SetLogSink([](const char* line) { SunkLines().emplace_back(line); });
  const std::string folder = ::testing::TempDir() + "debug_sink";
  std::filesystem::create_directories(folder);
  const std::string broken = folder + "/broken.xml";
  std::FILE* f = std::fopen(broken.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The element b is still open when a is closed, so the document is not well-formed.
  std::fputs("<a><b></a>", f);
  std::fclose(f);
  XML document;
  EXPECT_FALSE(document.Load(Platform::ToWindowsPathA(broken).c_str()));
  // The wording is left open; any line counts as an explanation.
  EXPECT_FALSE(SunkLines().empty());
  SunkLines().clear();
  EXPECT_FALSE(document.Load(Platform::ToWindowsPathA(folder + "/missing.xml").c_str()));
  Platform::SetLogSink(nullptr);
  EXPECT_TRUE(SunkLines().empty());
}

// The handler runs after all tests, when no expectation can be reported any more; what counts is
// that the process still ends normally.
TEST(DebugAtExit, LinesLoggedDuringExitAreSafe) {
  std::atexit([] {
    LogSettings::Instance().Prefix = "exit: ";
    LogToViewer("at exit %d", 1);
  });
  // Exit work runs in reverse order. Static objects first built by this call, after the handler
  // was registered, are destroyed before the handler logs.
  EXPECT_FALSE(LogToViewer("no viewer"));
}

}  // namespace
