// The machine's events, scripted on the headless host, reach the window
// procedures as the messages a real window would get.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Windows.h"
#include "platform/internal/Display.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/testing/Display.h"
#include "platform/testing/Faults.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/Script.h"
#include "tests/platform/ScriptedLoop.h"
#include "tests/support/PlainWindow.h"

namespace {

using Platform::Host::HostEvent;
using Kind = HostEvent::Kind;

// Keyboard usages, as KeyEvent takes them. They are neither scan codes nor virtual keys: usage
// 0x04 is expected below as virtual key 'A' with scan code 0x1E.
constexpr int kUsageA = 0x04;
constexpr int kUsageF10 = 0x43;
constexpr int kUsageRight = 0x4F;

// Gives each test a shown window and an empty script. A test first queues events, then starts a
// MessageCapture, then pumps; ScriptEvent itself delivers nothing, so the capture may start after
// the events are scripted and still see their messages.
class HostEvents : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body but not TearDown, which must therefore cope with a
  // null window_.
  void SetUp() override {
    Platform::Test::ResetDisplay();
    Platform::Test::ClearScript();
    window_ = TestSupport::PlainWindow("EventTest", "Events", WS_POPUP, 100, 50, 640, 300);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
  }
  void TearDown() override {
    Platform::Test::ClearScript();
    // Some tests close or destroy the window themselves, hence the check. The window goes before
    // its class, as a class with living windows can't be unregistered.
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassA("EventTest", nullptr);
  }

  // The assertion sits in a void helper, so a failure leaves Loop but not the calling test, which
  // runs on to its own checks.
  void Loop() { ASSERT_TRUE(PlatformTest::RunScriptedLoop()) << "the loop did not end"; }

  HWND window_ = nullptr;
};

TEST_F(HostEvents, KeysCarryScanCodeFlagsAndRepeat) {
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, true));
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, true, true));
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, false));
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageRight, true));
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageF10, true));
  // The last argument sets Alt on the event itself; no Alt key is pressed in the script, so the
  // system message must come from this flag.
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, true, false, true));
  Platform::Test::MessageCapture capture(window_);
  Loop();

  struct Expected {
    UINT message;
    WPARAM key;
    LPARAM lParam;
  };
  // The low word is the repeat count, bits 16 to 23 the scan code, bit 24 extended, bit 29 Alt,
  // bit 30 down before, bit 31 released. So 0xC01E0001 is count 1, scan code 0x1E, with bits 30
  // and 31 set, and 0x014D0001 is scan code 0x4D with the extended bit. F10 is a system key
  // without bit 29, as Alt is up.
  const Expected expected[] = {
      {WM_KEYDOWN, 'A', 0x001E0001},
      {WM_KEYDOWN, 'A', 0x401E0001},  // a repeat: it was down before
      {WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u)},
      {WM_KEYDOWN, 0x27, 0x014D0001},       // Right is an extended key
      {WM_SYSKEYDOWN, VK_F10, 0x00440001},  // F10 is a system key
      {WM_SYSKEYDOWN, 'A', 0x201E0001},     // as is any key with Alt
  };
  std::vector<Platform::Test::CapturedMessage> keys;
  for (const auto& m : capture.Messages())
    if (m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_SYSKEYDOWN) keys.push_back(m);
  // Fatal, because the loop below runs over the captured keys and indexes the expected ones by the
  // same number.
  ASSERT_EQ(keys.size(), std::size(expected));
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys[i].message, expected[i].message);
    EXPECT_EQ(keys[i].wParam, expected[i].key);
    EXPECT_EQ(keys[i].lParam, expected[i].lParam);
  }
  // TranslateMessage made a character of the plain press.
  EXPECT_FALSE(capture.Of(WM_CHAR).empty());
}

TEST_F(HostEvents, KeysGoToTheFocusWindow) {
  HWND child = CreateWindowExA(0, "EventTest", "", WS_CHILD, 0, 0, 10, 10, window_, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  // The event still names the parent window; the focus decides who receives the key.
  SetFocus(child);
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, true));
  // Captures without naming a window, so a key sent to the parent by mistake would be counted too.
  Platform::Test::MessageCapture capture;
  Loop();
  const auto downs = capture.Of(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, child);
}

TEST_F(HostEvents, MouseMovesButtonsAndTheWheel) {
  const WPARAM left = Platform::Host::kLeftButton;
  Platform::Internal::ScriptEvent(Platform::Host::MouseEvent(Kind::MouseMove, window_, POINT{10, 20}));
  // The press is given no held buttons and the release is given the left one, the opposite of what
  // the messages must say: wParam tells the state after the change.
  HostEvent press = Platform::Host::MouseEvent(Kind::MouseButton, window_, POINT{11, 21});
  press.down = true;
  Platform::Internal::ScriptEvent(press);
  HostEvent release = Platform::Host::MouseEvent(Kind::MouseButton, window_, POINT{12, 22}, left);
  Platform::Internal::ScriptEvent(release);
  // The wheel's own point is deliberately not where the mouse last was; the message must carry the
  // cursor's position, left by the release at client (12, 22).
  HostEvent wheel = Platform::Host::MouseEvent(Kind::Wheel, window_, POINT{0, 0});
  wheel.wheelSteps = -2;
  Platform::Internal::ScriptEvent(wheel);
  Platform::Test::MessageCapture capture(window_);
  Loop();

  const auto moves = capture.Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(10, 20));
  const auto downs = capture.Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].wParam, left);  // held once pressed
  EXPECT_EQ(downs[0].lParam, MAKELPARAM(11, 21));
  const auto ups = capture.Of(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].wParam, 0u);  // free once released
  // The cursor followed the mouse in screen coordinates; the wheel tells them.
  POINT cursor{};
  GetCursorPos(&cursor);
  POINT expected{12, 22};
  ClientToScreen(window_, &expected);
  EXPECT_EQ(cursor.x, expected.x);
  EXPECT_EQ(cursor.y, expected.y);
  const auto wheels = capture.Of(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 1u);
  // One wheel step counts 120, so -2 steps make -240. The high word is unsigned, and without the
  // cast to short it would read as 65296.
  EXPECT_EQ(static_cast<short>(HIWORD(wheels[0].wParam)), -240);
  EXPECT_EQ(wheels[0].lParam, MAKELPARAM(expected.x, expected.y));
}

TEST_F(HostEvents, FocusMinimiseRestoreAndClose) {
  // Losing the focus can show a change just when the window was active before.
  ASSERT_EQ(GetActiveWindow(), window_);
  Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(Kind::FocusLost, window_));
  Platform::Test::MessageCapture capture(window_);
  Loop();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  auto activations = capture.Of(WM_ACTIVATE);
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);

  // Cleared between steps so that the counts below belong to one event each.
  capture.Clear();
  Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(Kind::FocusGained, window_));
  Loop();
  EXPECT_EQ(GetActiveWindow(), window_);
  activations = capture.Of(WM_ACTIVATE);
  ASSERT_EQ(activations.size(), 1u);
  // Either way of being activated, by click or otherwise, is accepted.
  EXPECT_NE(LOWORD(activations[0].wParam), WA_INACTIVE);

  capture.Clear();
  Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(Kind::Minimised, window_));
  Loop();
  EXPECT_TRUE(IsIconic(window_));
  ASSERT_FALSE(capture.Of(WM_SIZE).empty());
  // Looks at the last WM_SIZE, since the state the window ends in is what matters, not how many
  // sizes were sent on the way.
  EXPECT_EQ(capture.Of(WM_SIZE).back().wParam, SIZE_MINIMIZED);
  // Focus coming back to a minimised window does not activate it.
  Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(Kind::FocusGained, window_));
  Loop();
  EXPECT_NE(GetActiveWindow(), window_);

  capture.Clear();
  Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(Kind::Restored, window_));
  Loop();
  EXPECT_FALSE(IsIconic(window_));
  EXPECT_EQ(capture.Of(WM_SIZE).back().wParam, SIZE_RESTORED);

  Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(Kind::Close, window_));
  Loop();
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_EQ(capture.Of(WM_CLOSE).size(), 1u);
}

TEST_F(HostEvents, EventsComeAtTheirPass) {
  // The second argument is the number of passes to let go by first. The key down is scripted first
  // but due later, so delivery has to follow the delay and not the order of scripting.
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, true), 2);
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, false), 0);
  Platform::Test::MessageCapture capture(window_);
  // The count of passes is not restarted for a test, so the passes are measured from here.
  const unsigned long start = Platform::Test::PumpPasses();
  MSG msg;
  std::vector<std::pair<UINT, unsigned long>> seen;
  // One look at the queue is one pass.
  while (Platform::Test::PumpPasses() - start < 5) {
    // Pumps by hand rather than through Loop to read the pass at each message. An empty look still
    // counts as a pass, which lets the delayed key come due and the loop end.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
      seen.push_back({msg.message, Platform::Test::PumpPasses() - start});
    DispatchMessageA(&msg);
  }
  ASSERT_EQ(seen.size(), 2u);
  // A delay of 0 arrives in the first pass and a delay of 2 in the third.
  EXPECT_EQ(seen[0], std::make_pair(WM_KEYUP, 1ul));
  EXPECT_EQ(seen[1], std::make_pair(WM_KEYDOWN, 3ul));
  EXPECT_EQ(Platform::Test::ScriptedEvents(), 0u);
}

// An event that only sends messages (activation and its loss, minimising,
// restoring) ends a wait for messages as a posted one does: the waiting loop
// looks at once at what it changed, though the next posted message (a key)
// comes only much later.
TEST_F(HostEvents, AnEventThatOnlySendsMessagesEndsAWaitForMessages) {
  // A program that runs until the test ends it, awaited beside the messages.
  std::u16string line = u"/bin/sleep 600";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // literal.
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  struct Wait {
    const char* name;
    std::function<bool()> woken;
  };
  // With no handles, WAIT_OBJECT_0 itself means a message; with one handle the messages answer as
  // WAIT_OBJECT_0 + 1, and WAIT_OBJECT_0 would mean that the program had ended.
  const Wait waits[] = {
      {"GetMessageA",
       [] {
         MSG msg{};
         // An empty message, or the paint of a window restored.
         return GetMessageA(&msg, nullptr, 0, 0) != FALSE && (msg.message == WM_NULL || msg.message == WM_PAINT);
       }},
      {"MsgWaitForMultipleObjects",
       [] { return MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0; }},
      {"MsgWaitForMultipleObjects with a program",
       [&child] {
         return MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1;
       }},
  };
  struct Change {
    const char* name;
    Kind before;  // brings the window where the event changes it
    Kind event;
    bool (*done)(HWND);
  };
  const Change changes[] = {
      {"focus gained", Kind::FocusLost, Kind::FocusGained, [](HWND w) { return GetActiveWindow() == w; }},
      {"focus lost", Kind::FocusGained, Kind::FocusLost, [](HWND) { return GetActiveWindow() == nullptr; }},
      {"minimised", Kind::Restored, Kind::Minimised, [](HWND w) { return IsIconic(w) != FALSE; }},
      {"restored", Kind::Minimised, Kind::Restored, [](HWND w) { return IsIconic(w) == FALSE; }},
  };
  // Empties the queue, so that a message left over from an earlier step can't end the next wait.
  auto drain = [] {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  };
  for (const Wait& wait : waits) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(wait.name) + ", " + change.name);
      Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(change.before, window_));
      Loop();
      drain();
      // Proves that the change is still to come; otherwise the check after the wait would pass
      // without the event.
      ASSERT_FALSE(change.done(window_));
      // The change is due after 3 passes and the key after 500. A wait that missed the change
      // would be ended by the key instead of hanging, and would leave 0 scripted events rather
      // than 1.
      Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(change.event, window_), 3);
      Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, true), 500);
      EXPECT_TRUE(wait.woken());
      EXPECT_TRUE(change.done(window_));
      EXPECT_EQ(Platform::Test::ScriptedEvents(), 1u) << "the wait went on until the key";
      // Takes the unused key out of the script before the next round pumps it.
      Platform::Test::ClearScript();
      drain();
    }
  }
  // The program still runs, so no wait above was ended by its exit.
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  kill(static_cast<pid_t>(child.dwProcessId), SIGKILL);
  // Waits for the killed program to be gone before its handles are closed.
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

TEST_F(HostEvents, EventsOfGoneWindowsAreDropped) {
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window_, kUsageA, true));
  Platform::Internal::ScriptEvent(Platform::Host::WindowEvent(Kind::Close, window_));
  // Both events are still in the script when their window goes, so delivery meets a handle that no
  // longer names a window.
  DestroyWindow(window_);
  // Started after DestroyWindow to leave out the messages of the destruction itself, and for no
  // particular window, so a message sent elsewhere fails the test as well.
  Platform::Test::MessageCapture capture;
  Loop();
  EXPECT_TRUE(capture.Messages().empty());
}

}  // namespace
