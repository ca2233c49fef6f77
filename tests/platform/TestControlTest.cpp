/*
 * Tests the controls that other tests use to steer and observe the layer: armed call failures,
 * call counters, message captures, scripted message box answers and the reset. Their state is
 * shared by the whole process, so the tests also check where it ends: at an explicit clear, at the
 * end of an object's scope or at ResetLayer. The last test checks which host is running and that
 * it can't be swapped for another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "platform/Messages.h"
#include "platform/Start.h"
#include "platform/Window.h"
#include "platform/WindowManager.h"
#include "platform/host/Headless.h"
#include "platform/internal/Faults.h"
#include "platform/testing/Faults.h"
#include "platform/testing/InputDevices.h"
#include "platform/testing/MessageBoxes.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/Reset.h"

namespace {

using Platform::Faults::Check;

// Clears the armed failures after a test, because one armed with kAlways would otherwise go on
// failing calls in later tests.
class Faults : public ::testing::Test {
 protected:
  void TearDown() override { Platform::Faults::ClearAll(); }
};

TEST_F(Faults, UnarmedCallsGoAhead) { EXPECT_EQ(Check("CreateFileW"), 0u); }

// A misspelt name would arm nothing: it is refused instead.
TEST_F(Faults, NamesOutsideTheTableAreRefused) {
  EXPECT_THROW(Platform::Faults::Fail("CreateFileWX", 5), std::invalid_argument);
  // Names are matched with their exact case, and Clear is as strict as Fail.
  EXPECT_THROW(Platform::Faults::Clear("createfilew"), std::invalid_argument);
  EXPECT_THROW(Platform::Test::CallCounter("NoSuchCall"), std::invalid_argument);
  EXPECT_NO_THROW(Platform::Faults::Fail("CreateFileW", 5));
}

TEST_F(Faults, OnceNTimesAlwaysAndSkip) {
  // The first skip calls go ahead, then the next times calls fail. With times 2 and skip 2, calls
  // one and two answer 0, three and four answer 32, and five answers 0 again.
  struct Case {
    int times;
    int skip;
    const char* pattern;  // per call: 'f' fails, '.' goes ahead
  } cases[] = {
      {1, 0, "f...."}, {3, 0, "fff.."}, {Platform::Faults::kAlways, 0, "fffff"}, {2, 2, "..ff."}, {0, 0, "....."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    Platform::Faults::Fail("CreateFileW", 32, c.times, c.skip);
    for (const char* p = c.pattern; *p; ++p) EXPECT_EQ(Check("CreateFileW"), *p == 'f' ? 32u : 0u);
    Platform::Faults::ClearAll();
  }
}

TEST_F(Faults, CallsAreKeptApartAndCleared) {
  Platform::Faults::Fail("CreateFileW", 5, Platform::Faults::kAlways);
  // Without a times argument the failure is used up by one call, unlike the kAlways one above.
  Platform::Faults::Fail("ReadFile", 38);
  EXPECT_EQ(Check("DeleteFileW"), 0u);
  EXPECT_EQ(Check("ReadFile"), 38u);
  EXPECT_EQ(Check("CreateFileW"), 5u);
  Platform::Faults::Clear("CreateFileW");
  EXPECT_EQ(Check("CreateFileW"), 0u);
  // The two arms do not queue up: the next check answers 2, and the one after it goes ahead
  // instead of answering 3.
  Platform::Faults::Fail("CreateFileW", 3);
  Platform::Faults::Fail("CreateFileW", 2);  // re-arming replaces
  EXPECT_EQ(Check("CreateFileW"), 2u);
  EXPECT_EQ(Check("CreateFileW"), 0u);
}

TEST_F(Faults, CounterCountsChecksWhileAlive) {
  Check("FindWindowA");
  // Counting starts here, so the check above is left out. The outer counter reaches 3: the check
  // before the inner block, the one inside it and the one after it.
  Platform::Test::CallCounter outer("FindWindowA");
  Check("FindWindowA");
  {
    Platform::Test::CallCounter inner("FindWindowA");
    Platform::Faults::Fail("FindWindowA", 2);
    // This check is armed to fail and still counts, for both counters. The RegisterClassA check
    // below counts for neither.
    Check("FindWindowA");
    Check("RegisterClassA");
    EXPECT_EQ(inner.Count(), 1u);
  }
  Check("FindWindowA");
  EXPECT_EQ(outer.Count(), 3u);
}

TEST(MessageCapture, RecordsMessagesAndCopiesCopyData) {
  // Plain numbers do as handles, since the messages are recorded directly and no window is
  // involved.
  auto* a = reinterpret_cast<HWND>(1);
  auto* b = reinterpret_cast<HWND>(2);
  Platform::Test::MessageCapture all;
  Platform::Test::MessageCapture onlyB(b);
  char text[] = "payload";
  // The size of 8 takes in the terminating zero of the text, which the captured payload must keep.
  COPYDATASTRUCT cds{7, sizeof(text), text};
  Platform::Test::RecordMessage(a, WM_CREATE, 1, 2);
  Platform::Test::RecordMessage(b, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  std::memset(text, 0, sizeof(text));  // the capture holds its own copy

  ASSERT_EQ(all.Messages().size(), 2u);
  EXPECT_EQ(all.Messages()[0].hwnd, a);
  EXPECT_EQ(all.Messages()[0].wParam, 1u);
  EXPECT_EQ(all.Messages()[0].lParam, 2);
  ASSERT_EQ(onlyB.Messages().size(), 1u);
  auto copies = onlyB.Of(WM_COPYDATA);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].copyData, 7u);
  EXPECT_EQ(copies[0].copyBytes, 8u);
  // The length is given explicitly because a string built from the literal alone would stop after
  // 7 characters.
  EXPECT_EQ(std::string(copies[0].payload.begin(), copies[0].payload.end()), std::string("payload\0", 8));
  all.Clear();
  EXPECT_TRUE(all.Messages().empty());
}

TEST(MessageCapture, NothingRecordedAfterItEnds) {
  std::vector<Platform::Test::CapturedMessage> seen;
  {
    Platform::Test::MessageCapture capture;
    Platform::Test::RecordMessage(nullptr, WM_NULL, 0, 0);
    // The messages are copied out here because the capture is gone after this block.
    seen = capture.Messages();
  }
  // A new capture starts empty and does not pick up what was recorded before it began.
  Platform::Test::MessageCapture later;
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(later.Messages().empty());
}

TEST(MessageBoxes, ScriptedAnswersComeInTheirOrderThenOK) {
  Platform::Test::AnswerMessageBox(IDNO);
  Platform::Test::AnswerMessageBox(IDCANCEL);
  EXPECT_EQ(Platform::Test::MessageBoxAnswersLeft(), 2u);
  EXPECT_EQ(MessageBoxA(nullptr, "Save the game?", "Game", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Leave?", nullptr, MB_OKCANCEL), IDCANCEL);
  // Both scripted answers are used up by now, so this box gets the default IDOK.
  EXPECT_EQ(MessageBoxA(nullptr, "Done.", "Game", MB_OK), IDOK);

  const auto& boxes = Platform::Test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Save the game?");
  EXPECT_EQ(boxes[0].type, MB_YESNO);
  EXPECT_EQ(boxes[1].caption, "Error");  // the caption a box without one shows
  EXPECT_EQ(boxes[2].text, "Done.");
}

TEST(MessageBoxes, TheResetForgetsAnswersAndRecords) {
  Platform::Test::AnswerMessageBox(IDNO);
  MessageBoxA(nullptr, "One", "Game", MB_YESNO);
  // Left unused on purpose: if the reset kept it, the last box would answer IDYES.
  Platform::Test::AnswerMessageBox(IDYES);
  Platform::Test::ResetLayer();
  EXPECT_EQ(Platform::Test::MessageBoxAnswersLeft(), 0u);
  EXPECT_TRUE(Platform::Test::MessageBoxes().empty());
  // IDOK is the default even for a box that offers yes and no.
  EXPECT_EQ(MessageBoxA(nullptr, "Two", "Game", MB_YESNO), IDOK);
}

// The reset forgets classes and devices, but the numbers that named them are
// never handed out again: an atom or a device number kept from before the
// reset names nothing made after it.
TEST(Reset, NumbersOfWhatWentAreNotHandedOutAgain) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Kept";
  const ATOM atom = RegisterClassA(&wc);
  ASSERT_NE(atom, 0);
  const unsigned device = Platform::Test::AddStandardJoystick("Pad", 2, 4);
  Platform::Test::ResetLayer();
  EXPECT_FALSE(UnregisterClassA(MAKEINTATOM(atom), nullptr)) << "the class went";
  // The same name can be registered again because the reset dropped the class; what must differ is
  // the atom.
  const ATOM again = RegisterClassA(&wc);
  EXPECT_NE(again, 0);
  EXPECT_NE(again, atom);
  EXPECT_NE(Platform::Test::AddStandardJoystick("Pad", 2, 4), device);
  // Checks the host's own device list as well, so that no device is still filed under the old
  // number.
  for (const auto& [id, kept] : Platform::Host::TheHeadlessDevices().devices) EXPECT_NE(id, device);
}

TEST(Host, TestsRunOnTheHeadlessHost) {
  EXPECT_TRUE(Platform::Started());
  EXPECT_STREQ(Platform::Host::Current().Name(), "headless");
  // Starting the running host again is no change; another one is refused.
  EXPECT_TRUE(Platform::Start("headless"));
  // The refusal leaves an error text naming the running host, while an unknown host is named
  // itself in the error below.
  EXPECT_FALSE(Platform::Start("sdl"));
  EXPECT_NE(Platform::StartError().find("headless"), std::string::npos);
  EXPECT_FALSE(Platform::Start("no such host"));
  EXPECT_NE(Platform::StartError().find("no such host"), std::string::npos);
}

}  // namespace
