// Keys scripted on the headless host become the characters of the US layout,
// right after their key messages; the key states follow the keys.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Windows.h"
#include "platform/internal/Display.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/testing/Display.h"
#include "platform/testing/Faults.h"
#include "platform/testing/Keys.h"
#include "platform/testing/MessageCapture.h"
#include "platform/testing/Script.h"
#include "tests/platform/ScriptedLoop.h"
#include "tests/support/PlainWindow.h"

namespace {

using Platform::Host::HostEvent;
using Platform::Host::KeyEvent;
using Platform::Internal::ScriptEvent;

// Keyboard usages.
constexpr int kA = 0x04, kC = 0x06, k1 = 0x1E, k2 = 0x1F, kEnter = 0x28, kMinus = 0x2D, kSemicolon = 0x33,
              kQuote = 0x34, kCapsLock = 0x39, kPadSlash = 0x54, kPadStar = 0x55, kPadEnter = 0x58, kPad1 = 0x59,
              kLeftCtrl = 0xE0, kLeftShift = 0xE1, kLeftAlt = 0xE2, kRightShift = 0xE5;

// Gives each test a visible window, an empty script and no key held. The key state outlives a
// window, so it is reset on both sides of a test; a Shift left down would change the characters of
// the next one.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::Test::ResetDisplay();
    Platform::Test::ClearScript();
    Platform::Test::ResetKeyState();
    window_ = TestSupport::PlainWindow("KeyTest", "Keys", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    Platform::Test::ClearScript();
    Platform::Test::ResetKeyState();
    if (IsWindow(window_)) DestroyWindow(window_);
    UnregisterClassA("KeyTest", nullptr);
  }
  // A failure here ends this helper and not the test that called it.
  void Loop() { ASSERT_TRUE(PlatformTest::RunScriptedLoop()) << "the loop did not end"; }
  HWND window_ = nullptr;
};

// One key press with its surroundings and the one character message it must make. Alt appears
// twice, as a held key and as a flag, because each key event carries its own Alt flag.
struct CharCase {
  const char* name;
  std::vector<int> held;  // pressed before the key, released right after it
  bool alt;
  bool capsLock;
  int usage;
  UINT message;
  WPARAM character;
};

TEST_F(Keyboard, KeysMakeTheCharactersOfTheUsLayout) {
  // Caps Lock and Shift cancel each other for letters, and Caps Lock leaves digits alone. Ctrl
  // with a letter gives the letter's place in the alphabet, so C gives 0x03. With Alt the
  // character comes as WM_SYSCHAR.
  const CharCase cases[] = {
      {"letter", {}, false, false, kA, WM_CHAR, 'a'},
      {"shifted letter", {kLeftShift}, false, false, kA, WM_CHAR, 'A'},
      {"right shift", {kRightShift}, false, false, kA, WM_CHAR, 'A'},
      {"caps lock letter", {}, false, true, kA, WM_CHAR, 'A'},
      {"caps lock and shift", {kLeftShift}, false, true, kA, WM_CHAR, 'a'},
      {"caps lock leaves digits", {}, false, true, k1, WM_CHAR, '1'},
      {"shifted digit", {kLeftShift}, false, false, k1, WM_CHAR, '!'},
      {"shifted 2", {kRightShift}, false, false, k2, WM_CHAR, '@'},
      {"minus", {}, false, false, kMinus, WM_CHAR, '-'},
      {"underscore", {kLeftShift}, false, false, kMinus, WM_CHAR, '_'},
      {"semicolon", {}, false, false, kSemicolon, WM_CHAR, ';'},
      {"double quote", {kLeftShift}, false, false, kQuote, WM_CHAR, '"'},
      {"keypad digit", {}, false, false, kPad1, WM_CHAR, '1'},
      {"keypad star", {}, false, false, kPadStar, WM_CHAR, '*'},
      {"keypad slash", {}, false, false, kPadSlash, WM_CHAR, '/'},
      {"keypad enter", {}, false, false, kPadEnter, WM_CHAR, '\r'},
      {"control letter", {kLeftCtrl}, false, false, kC, WM_CHAR, 0x03},
      {"alt enter", {kLeftAlt}, true, false, kEnter, WM_SYSCHAR, '\r'},
      {"alt letter", {kLeftAlt}, true, false, kA, WM_SYSCHAR, 'a'},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Caps Lock is a toggle that would carry over from the case before and turn the next one
    // round.
    Platform::Test::ResetKeyState();
    if (c.capsLock) {
      // A full press and release switches Caps Lock on and leaves the key itself up.
      ScriptEvent(KeyEvent(window_, kCapsLock, true));
      ScriptEvent(KeyEvent(window_, kCapsLock, false));
    }
    // Everything arrives in one pass: the modifiers are already up again when
    // the key message is translated, yet they count as they were at the key.
    for (int held : c.held) ScriptEvent(KeyEvent(window_, held, true, false, c.alt));
    ScriptEvent(KeyEvent(window_, c.usage, true, false, c.alt));
    ScriptEvent(KeyEvent(window_, c.usage, false, false, c.alt));
    for (int held : c.held) ScriptEvent(KeyEvent(window_, held, false, false, c.alt));
    Platform::Test::MessageCapture capture(window_);
    Loop();
    std::vector<Platform::Test::CapturedMessage> chars = capture.Of(WM_CHAR);
    // Both kinds of character message are gathered, so one of the wrong kind, or a second one made
    // by a modifier, fails the count.
    for (const auto& m : capture.Of(WM_SYSCHAR)) chars.push_back(m);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, c.message);
    EXPECT_EQ(chars[0].wParam, c.character);
  }
}

TEST_F(Keyboard, KeysWithoutCharactersMakeNone) {
  constexpr int kF1 = 0x3A, kRight = 0x4F;
  // None of these keys is released, so Shift is down and Caps Lock on by the time the digit comes.
  for (int usage : {kF1, kRight, kLeftShift, kCapsLock}) ScriptEvent(KeyEvent(window_, usage, true));
  ScriptEvent(KeyEvent(window_, kLeftCtrl, true));
  ScriptEvent(KeyEvent(window_, k1, true));  // Ctrl with a digit gives nothing on this layout
  Platform::Test::MessageCapture capture(window_);
  Loop();
  // Four keys from the loop, then Ctrl and the digit: the keys themselves still arrive, and
  // without Alt as plain WM_KEYDOWN.
  EXPECT_EQ(capture.Of(WM_KEYDOWN).size(), 6u);
  EXPECT_TRUE(capture.Of(WM_CHAR).empty());
}

TEST_F(Keyboard, TheCharacterComesRightAfterItsKey) {
  ScriptEvent(KeyEvent(window_, kA, true));
  // The move and the release are scripted behind the key. A character put at the end of the queue
  // would come after both.
  ScriptEvent(Platform::Host::MouseEvent(HostEvent::Kind::MouseMove, window_, POINT{5, 5}));
  ScriptEvent(KeyEvent(window_, kA, false));
  Platform::Test::MessageCapture capture(window_);
  Loop();
  std::vector<UINT> order;
  for (const auto& m : capture.Messages())
    if (m.message == WM_KEYDOWN || m.message == WM_CHAR || m.message == WM_MOUSEMOVE || m.message == WM_KEYUP)
      order.push_back(m.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, WM_KEYUP}));
}

TEST_F(Keyboard, AsyncStateFollowsTheMachine) {
  // The top bit of the result means down now; the other bits are masked out.
  auto down = [](int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; };
  // The messages stay in the queue, so the state checked below must come from delivery and not
  // from a program taking its messages.
  auto pump = [] {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // one pass delivers, nothing is taken
  };
  ScriptEvent(KeyEvent(window_, kLeftShift, true));
  ScriptEvent(KeyEvent(window_, kRightShift, true));
  pump();
  // VK_SHIFT answers for both Shift keys together, beside the code of each side.
  EXPECT_TRUE(down(VK_SHIFT));
  EXPECT_TRUE(down(VK_LSHIFT));
  EXPECT_TRUE(down(VK_RSHIFT));
  ScriptEvent(KeyEvent(window_, kLeftShift, false));
  pump();
  EXPECT_TRUE(down(VK_SHIFT));  // the right one is still held
  EXPECT_FALSE(down(VK_LSHIFT));
  // The last Shift goes up in the same pass as the button goes down, so one pump shows both
  // changes.
  ScriptEvent(KeyEvent(window_, kRightShift, false));
  HostEvent press = Platform::Host::MouseEvent(HostEvent::Kind::MouseButton, window_, POINT{1, 1});
  press.down = true;
  press.button = HostEvent::Button::Right;
  ScriptEvent(press);
  pump();
  EXPECT_FALSE(down(VK_SHIFT));
  EXPECT_TRUE(down(VK_RBUTTON));
  EXPECT_FALSE(down(VK_LBUTTON));
  // The same event is scripted again with down cleared, which makes it the release.
  press.down = false;
  ScriptEvent(press);
  pump();
  EXPECT_FALSE(down(VK_RBUTTON));

  ScriptEvent(KeyEvent(window_, kA, true));
  pump();
  EXPECT_TRUE(down('A'));
  // No release was scripted for A, so the reset alone must let it go.
  Platform::Test::ResetKeyState();
  EXPECT_FALSE(down('A'));
  // Codes outside the table of keys, below and above, read as not pressed.
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
  EXPECT_EQ(GetAsyncKeyState(0x1000), 0);
}

}  // namespace
