/*
 * Drives Ostra::CWinInput and checks the keys it reports. Keyboard input arrives as window
 * messages, whose events a recorder collects; mouse and joystick state is set on the simulated
 * platform and becomes visible after Update. The tests prepare devices or faults before they
 * initialise the service, which is why that step is left to each test. The last test covers an
 * Initialize that fails and is then repeated on the same object.
 */
#include "platform/testing/Modules.h"
#include "tests/devices/InputFixture.h"

namespace {

using namespace InputTest;

// Lays out the lParam of a key message: scan code from bit 16, extended flag in bit 24. Scan code
// 0x4B with the flag gives 0x014B0000.
LPARAM KeyBits(int scan, bool extended) { return static_cast<LPARAM>((scan << 16) | (extended ? 1 << 24 : 0)); }

class WinInput : public InputFixture {
 protected:
  void Start() {
    ASSERT_TRUE(input.Initialize(&env));
    input.AddListener(&recorder);
  }
  // The keys reported down and up by a sequence of messages, in order.
  std::vector<int> Reports() {
    // A release is written as the negative key number, so pressing and releasing key 28 reads {28,
    // -28}.
    std::vector<int> out;
    for (const auto& e : recorder.events)
      if (e.type == Ostra::IET_VKEY_DOWN)
        out.push_back(e.param1);
      else if (e.type == Ostra::IET_VKEY_UP)
        out.push_back(-e.param1);
    // Emptied so that the next call returns only what came after this one.
    recorder.events.clear();
    return out;
  }
  Ostra::CWinInput input;
  Recorder recorder;
};

TEST_F(WinInput, KeysAreButtonNumbers) {
  Start();
  EXPECT_EQ(input.VKeyCount(), 293u);
  EXPECT_STREQ(input.DeviceName(0), "Keyboard");
  EXPECT_STREQ(input.DeviceName(2), "Joystick");
  EXPECT_STREQ(input.VKeyName(290), "Joystick 2 Button 31");
  EXPECT_EQ(input.MapKeyToVKey(203), 203u);
  // The expected key is the scan code, plus 128 when the extended flag is set: 0x4B is 75, or 203
  // extended. Both Shift keys send VK_SHIFT without the flag, and only the scan codes 42 and 54
  // tell them apart.
  struct Case {
    WPARAM vk;
    int scan;
    bool extended;
    int key;
  } cases[] = {{VK_SHIFT, 54, false, 54},    {VK_SHIFT, 42, false, 42},    {0x25, 0x4B, true, 203},
               {0x25, 0x4B, false, 75},      {VK_RETURN, 0x1C, true, 156}, {VK_RETURN, 0x1C, false, 28},
               {VK_CONTROL, 0x1D, true, 157}};
  for (const Case& c : cases) {
    Message(WM_KEYDOWN, c.vk, KeyBits(c.scan, c.extended));
    Message(WM_KEYUP, c.vk, KeyBits(c.scan, c.extended));
    EXPECT_EQ(Reports(), (std::vector<int>{c.key, -c.key})) << c.vk << " " << c.scan;
  }
}

// A second Initialize without Release keeps the service as it is: winmm is
// not loaded again (it could not be), the devices and keys are not made
// twice, the bindings stay.
TEST_F(WinInput, ASecondInitializeKeepsTheService) {
  Start();
  input.SetBinding(1, 57);
  Platform::Faults::Fail("LoadLibraryA", ERROR_MOD_NOT_FOUND);
  EXPECT_TRUE(input.Initialize(&env));
  Platform::Faults::ClearAll();
  EXPECT_TRUE(input.IsInitialized());
  EXPECT_EQ(input.VKeyCount(), 293u);
  EXPECT_STREQ(input.DeviceName(2), "Joystick");
  EXPECT_STREQ(input.DeviceName(3), "");
  EXPECT_EQ(input.Binding(1), 57u);
}

// On layouts with AltGr, Windows sends a left Control press ahead of the right Alt. The service
// has already reported that Control (29) when Alt arrives, so it takes it back with a release
// before it reports 184.
TEST_F(WinInput, RightAltDropsTheLeftControlItCameWith) {
  Start();
  Message(WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D, false));
  Message(WM_KEYDOWN, VK_MENU, KeyBits(0x38, true));
  EXPECT_EQ(Reports(), (std::vector<int>{29, -29, 184}));
  Message(WM_KEYUP, VK_MENU, KeyBits(0x38, true));
  Reports();
  // Control held before: it stays down.
  Message(WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D, false));
  // The repeated press is what marks Control as held by the user. After a single press, as above,
  // the Alt message would release it.
  Message(WM_KEYDOWN, VK_CONTROL, KeyBits(0x1D, false));
  Message(WM_KEYDOWN, VK_MENU, KeyBits(0x38, true));
  EXPECT_TRUE(input.KeyPressed(29));
  EXPECT_TRUE(input.KeyPressed(184));
}

TEST_F(WinInput, JoystickThroughTheMultimediaCalls) {
  // Added before Start, since the device names checked next are read straight after Initialize,
  // without an Update.
  const unsigned id = Platform::Test::AddStandardJoystick("Pad", 2, 2);
  Start();
  EXPECT_STREQ(input.DeviceName(3), "Joystick 1");
  EXPECT_STREQ(input.DeviceName(4), "");  // only one answers
  Platform::Test::SetInputControl(id, 0, 32768);
  Platform::Test::SetInputControl(id, 1, 32768);
  input.Update();
  // With both axes at 32768, the middle of their range, none of the four direction keys may be
  // down.
  for (std::uint32_t k = 219; k <= 222; ++k) EXPECT_FALSE(input.KeyPressed(k));
  // Moving control 0 down to 16767 presses key 219, and control 3 set to 1 presses key 224.
  Platform::Test::SetInputControl(id, 0, 16767);
  Platform::Test::SetInputControl(id, 3, 1);
  input.Update();
  EXPECT_TRUE(input.KeyPressed(219));
  EXPECT_TRUE(input.KeyPressed(224));
}

TEST_F(WinInput, MouseButtonsAndMovement) {
  // With the buttons swapped, the left button has to show up as key 217 and IMB_RIGHT instead of
  // key 216.
  Platform::Test::SetMouseButtonsSwapped(true);
  Start();
  Platform::Windows::NoteButton(VK_LBUTTON, true);
  input.Update();
  EXPECT_TRUE(input.KeyPressed(217));
  EXPECT_EQ(input.MouseButtons(), Ostra::IMB_RIGHT);
  POINT origin{0, 0};
  // SetCursorPos takes screen coordinates while MouseX answers in client ones, so positions are
  // built from the client origin.
  ClientToScreen(window.window, &origin);
  SetCursorPos(origin.x + 10, origin.y + 10);
  input.Update();
  SetCursorPos(origin.x + 15, origin.y + 10);  // exactly the threshold
  input.Update();
  EXPECT_FALSE(input.KeyPressed(213));
  // Six pixels on from the last position, one more than the step that did not count, so the
  // movement key 213 goes down.
  SetCursorPos(origin.x + 21, origin.y + 10);
  input.Update();
  EXPECT_TRUE(input.KeyPressed(213));
  EXPECT_EQ(input.MouseX(), 21);
}

TEST_F(WinInput, MissingJoystickLibrary) {
  Platform::Faults::Fail("LoadLibraryA", ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(input.Initialize(&env));
  EXPECT_FALSE(input.IsInitialized());
  // A failed Initialize must not leave its handler behind in the window's message chain.
  EXPECT_TRUE(chain.IsEmpty());
  // A library without one of the two functions.
  Platform::Test::ReplaceModule("winmm.dll",
                                {{"joyGetNumDevs", reinterpret_cast<FARPROC>(&Platform::Winmm::JoyGetNumDevs)}});
  EXPECT_FALSE(input.Initialize(&env));
  EXPECT_FALSE(input.IsInitialized());
  Platform::Test::ResetModules();
  EXPECT_TRUE(input.Initialize(&env));
}

}  // namespace
