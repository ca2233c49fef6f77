/*
 * Runs the DirectInput service against simulated keyboards, mice and joysticks. A test attaches
 * devices, starts the service, changes a control and calls Step; the result shows in the key
 * states, in the events the recorder received, in the log or in the force that reached a device.
 * Devices are attached before Start because the service lists them while it initializes. Other
 * tests make single DirectInput calls fail, take the window's activation away or unplug a device,
 * and check what keeps working. Keys go by two numberings, button numbers for KeyPressed and
 * virtual keys for VKeyPressed, with MapKeyToVKey leading from the first to the second.
 */
#include <algorithm>

#include "core/ByteBuffer.h"
#include "core/MemoryStream.h"
#include "platform/testing/Clock.h"
#include "platform/testing/Script.h"
#include "tests/devices/InputFixture.h"

namespace {

using namespace InputTest;
using Platform::Test::AddStandardJoystick;
using Platform::Test::AddStandardKeyboard;
using Platform::Test::AddStandardMouse;
using Platform::Test::SetInputControl;

class DXInput : public InputFixture {
 protected:
  // The recorder joins after the start, so it hears nothing of the initialization. A failed ASSERT
  // leaves only this helper, not the test that called it.
  void Start() {
    ASSERT_TRUE(input.Initialize(&env));
    input.AddListener(&recorder);
  }
  // A changed control has no effect on the service until an update reads it, so tests call this
  // between a change and its check.
  void Step() {
    Platform::VirtualClock::AdvanceMilliseconds(50);
    input.Update();
  }
  // The virtual key of a control by its name.
  std::uint32_t Key(const char* name) {
    // Finds the first key of that name, so with several devices a shared name gives the one listed
    // first.
    for (std::uint32_t k = 0; k < input.VKeyCount(); ++k)
      if (std::string(input.VKeyName(k)) == name) return k;
    ADD_FAILURE() << name;
    // 0 is also what MapKeyToVKey returns for a number without a key.
    return 0;
  }
  Ostra::CDXInput input;
  Recorder recorder;
};

TEST_F(DXInput, KeyboardKeysByScanCodeAndLayout) {
  const unsigned id = Platform::Test::AddStandardKeyboard({{"Left Windows", 219}});
  Start();
  Platform::Test::SetInputKey(id, 211, true);
  Platform::Test::SetInputKey(id, 219, true);
  Step();
  EXPECT_TRUE(input.KeyPressed(211));  // Delete through the default map
  const std::uint32_t win = Key("Left Windows");
  EXPECT_TRUE(input.VKeyPressed(win));
  EXPECT_EQ(input.MapKeyToVKey(219), 0u);  // above 211: no default-map entry
  bool sawButton = false;
  // The event carries 219 even though MapKeyToVKey has no entry for it, so listeners hear of keys
  // that the default map leaves out.
  for (const auto& e : recorder.Of(Ostra::IET_BUTTON_DOWN)) sawButton |= e.param1 == 219;
  EXPECT_TRUE(sawButton);
  // German layout: the key with scan code 44 makes the code 'Y', whose button is 21.
  Platform::Test::SetInputKey(id, 211, false);
  // One physical key counts under two numbers here: 44 by its position and 21 by the letter that
  // the layout gives it.
  Platform::Test::SetInputKey(id, 44, true);
  Step();
  EXPECT_TRUE(input.KeyPressed(44));
  EXPECT_TRUE(input.KeyPressed(21));
  // Numeric-pad 8 makes the Up code, which is kept out of the layout map.
  Platform::Test::SetInputKey(id, 44, false);
  Platform::Test::SetInputKey(id, 72, true);
  Step();
  // If the layout were followed here too, the numeric pad would press the Up key, 200, along with
  // its own 72.
  EXPECT_FALSE(input.KeyPressed(200));
  EXPECT_TRUE(input.KeyPressed(72));
}

TEST_F(DXInput, MouseButtonsAxesAndRelease) {
  const unsigned id = AddStandardMouse(5);
  Start();
  // The default map covers three mouse buttons, 216 to 218. Buttons 3 and 4 are reached only
  // through the virtual keys found by name.
  EXPECT_EQ(input.MapKeyToVKey(216), Key("Button 0"));
  EXPECT_EQ(input.MapKeyToVKey(218), Key("Button 2"));
  for (const char* extra : {"Button 3", "Button 4"}) {
    const std::uint32_t k = Key(extra);
    // A mouse lists three axes before its buttons, so button n is control 3 + n; character 7 of
    // "Button 3" is the digit, which gives control 6.
    SetInputControl(id, 3 + (extra[7] - '0'), 1);
    Step();
    EXPECT_TRUE(input.VKeyPressed(k));
    // The extra buttons still raise an event, but with 0 in place of a button number.
    for (const auto& e : recorder.Of(Ostra::IET_BUTTON_DOWN)) EXPECT_EQ(e.param1, 0);
    // Leaves the next round with only the events of its own button.
    recorder.events.clear();
  }
  SetInputControl(id, 4, 1);  // button 1: right
  Step();
  EXPECT_EQ(input.MouseButtons(), Ostra::IMB_RIGHT);
  // Takes effect at once, without an update in between.
  input.ReleaseMouseButtons();
  EXPECT_FALSE(input.KeyPressed(217));
  // Relative X: 3, then 10, then 10 compared with the value before.
  const std::uint32_t x = Key("X-axis down");
  // x is the key for falling values and x + 1 the one for rising values. A first 3 presses
  // neither; going from 3 to 10 presses x + 1, which is also button 213; a second 10 is no change,
  // so the key is released again.
  SetInputControl(id, 0, 3);
  Step();
  EXPECT_FALSE(input.VKeyPressed(x) || input.VKeyPressed(x + 1));
  SetInputControl(id, 0, 10);
  Step();
  EXPECT_TRUE(input.VKeyPressed(x + 1));
  EXPECT_TRUE(input.KeyPressed(213));
  SetInputControl(id, 0, 10);
  Step();
  EXPECT_FALSE(input.VKeyPressed(x) || input.VKeyPressed(x + 1));
}

TEST_F(DXInput, JoystickAxesHatsAndThirdController) {
  const unsigned joy = AddStandardJoystick("Pad", 2, 4, 1);
  AddStandardJoystick("Pad Two", 2, 2);
  AddStandardJoystick("Pad Three", 2, 2);
  Start();
  // Two controllers have button numbers of their own; the third is reported here, yet the start
  // succeeds.
  EXPECT_TRUE(logger.Has("Input.General: Unknown Device Type found"));
  struct Case {
    LONG x;
    bool left, right;
  } cases[] = {{0, true, false}, {20000, false, false}, {60000, false, true}, {32768, false, false}};
  // The axis rests at 32768 and presses a key only when far from there: 0 is left and 60000 is
  // right, but 20000, though left of the middle, presses nothing. The last case shows that the
  // right key is released on the way back.
  for (const Case& c : cases) {
    SetInputControl(joy, 0, c.x);
    Step();
    EXPECT_EQ(input.KeyPressed(219), c.left) << c.x;
    EXPECT_EQ(input.KeyPressed(220), c.right) << c.x;
  }
  // Pad lists two axes, then its hat, then the buttons, so the hat is control 2 and button 0 is
  // control 3.
  SetInputControl(joy, 3, 1);  // button 0
  Step();
  EXPECT_TRUE(input.KeyPressed(223));
  EXPECT_FALSE(input.KeyPressed(259));
  const std::uint32_t hat = Key("Hat Switch 0 left");
  // A hat reports hundredths of a degree clockwise from up, so 4500 is 45 degrees, halfway between
  // up and right; both of those keys go down while left and down stay up.
  SetInputControl(joy, 2, 4500);
  Step();
  EXPECT_TRUE(input.VKeyPressed(hat + 1));
  EXPECT_TRUE(input.VKeyPressed(hat + 2));
  EXPECT_FALSE(input.VKeyPressed(hat) || input.VKeyPressed(hat + 3));
  // -1 means that the hat is centred, which releases all four directions. The analog value passes
  // it on unchanged.
  SetInputControl(joy, 2, -1);
  Step();
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_FALSE(input.VKeyPressed(hat + i));
  EXPECT_EQ(input.AnalogControlValue(2), -1);  // X, Y, then the hat
  EXPECT_EQ(input.AnalogControlType(2), Ostra::OsBasicInput::CK_POV);
  // The third controller's keys carry no button numbers.
  EXPECT_EQ(input.MapKeyToVKey(255) != 0, true);
}

TEST_F(DXInput, ForceFeedbackReachesTheDevice) {
  const unsigned one = AddStandardJoystick("Wheel", 2, 2, 0, 1);  // one actuator
  const unsigned two = AddStandardJoystick("Rumble", 2, 2, 0, 2);
  Start();
  ASSERT_TRUE(input.HasForceFeedback(0));
  EXPECT_EQ(input.ForceFeedbackAxes(0), 1u);
  EXPECT_EQ(input.ForceFeedbackAxes(1), 2u);
  // Forces are percentages that reach the device times 100. 150 is cut to 100 and arrives as
  // 10000.
  EXPECT_TRUE(input.SetDeviceForce(0, 0, 150));
  EXPECT_EQ(Platform::Test::InputForce(one), 10000);
  EXPECT_TRUE(input.SetDeviceForce(1, 0, 30));
  // With two actuators the axes add up as a vector: 30 and -40 give the length 50, so the device
  // gets 5000.
  EXPECT_TRUE(input.SetDeviceForce(1, 1, -40));
  EXPECT_EQ(Platform::Test::InputForce(two), 5000);
  // Wheel has one actuator, so axis 1 does not exist; the call is refused and logged.
  EXPECT_FALSE(input.SetDeviceForce(0, 1, 10));
  EXPECT_TRUE(logger.Has("Input.General: SetDeviceForce: Axis index out of bounds"));
  EXPECT_FALSE(input.HasForceFeedback(9));
  EXPECT_TRUE(logger.Has("Input.General: Device index out of bounds"));
  // Losing activation must stop the force, or the device would go on pushing while another window
  // is in use.
  Message(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_EQ(Platform::Test::InputForce(two), 0);  // stopped and unacquired
  input.Release();
}

TEST_F(DXInput, AcquiresWhateverWindowIsInFrontAndAgainAfterActivation) {
  const unsigned id = AddStandardKeyboard();
  // The window is made inactive before the start, so the first key press shows that the devices
  // are acquired without waiting for activation.
  SetActiveWindow(nullptr);
  Platform::Windows::LoseActivation(window.window);
  Start();
  Platform::Test::SetInputKey(id, 57, true);
  Step();
  EXPECT_TRUE(input.KeyPressed(57));
  Message(WM_ACTIVATE, WA_INACTIVE);
  Step();  // not acquired while inactive
  // The key goes up while the keyboard is not acquired, so the service cannot see it and still
  // holds 57 down. Only the update after activation reads the real state.
  Platform::Test::SetInputKey(id, 57, false);
  Step();
  EXPECT_TRUE(input.KeyPressed(57));
  Message(WM_ACTIVATE, WA_ACTIVE);
  Step();
  EXPECT_FALSE(input.KeyPressed(57));
}

TEST_F(DXInput, FailuresOfDirectInput) {
  AddStandardKeyboard();
  // An injected failure is used up by one call: the next Initialize gets past this point and stops
  // at EnumDevices instead.
  Platform::Faults::Fail("DirectInput8Create", static_cast<DWORD>(DIERR_GENERIC));
  EXPECT_FALSE(input.Initialize(&env));
  EXPECT_FALSE(input.IsInitialized());
  // A failed start must leave nothing in the message chain, or messages would go to a service that
  // is not running.
  EXPECT_TRUE(chain.IsEmpty());
  EXPECT_TRUE(logger.Has("Input.Full: DXInput DirectInput8Create failed"));
  Platform::Faults::Fail("IDirectInput8A::EnumDevices", static_cast<DWORD>(DIERR_GENERIC));
  EXPECT_FALSE(input.Initialize(&env));
  EXPECT_TRUE(logger.Has("Input.Full: DXInput Enumerating Devices failed"));
  // After two failed attempts the same object still starts, so a failure leaves no state that
  // blocks a later try.
  Start();
  // A device lost during an update is logged and does not end the service. The code 8007001e is
  // DIERR_INPUTLOST in hexadecimal.
  Platform::Faults::Fail("IDirectInputDevice8A::Poll", static_cast<DWORD>(DIERR_INPUTLOST));
  Step();
  EXPECT_TRUE(logger.Has("Input.General: Poll failed 8007001e"));
  Platform::Faults::Fail("IDirectInputDevice8A::GetDeviceState", static_cast<DWORD>(DIERR_INPUTLOST));
  Step();
  EXPECT_TRUE(logger.Has("Input.General: GetDeviceState failed 8007001e"));
}

// One DirectInput call failing once while the service starts (or, for the
// effect's parameters, at the first force), with a keyboard and a
// force-feedback pad attached in that order: what the service logs, which
// devices it keeps and hears, and whether the pad's force works.
TEST_F(DXInput, FailedCallsWhileStartingLeaveTheRestWorking) {
  // The X axis has kind kNone when its range could not be read, since there is then no analog
  // value to offer.
  constexpr std::int32_t kAbsolute = Ostra::OsBasicInput::CK_ABSAXIS, kNone = Ostra::OsBasicInput::CK_NONE;
  struct Case {
    const char* point;
    const char* line;     // what the failure logs (null: nothing)
    bool keyboardListed;  // the keyboard is one of the service's devices
    bool keyboardHeard;   // its keys reach the service
    std::int32_t xKind;   // the pad's X axis, as an analog control
    bool hasForce;        // the pad has its effect
    bool firstForce;      // the first force goes through
  } cases[] = {
      {"IDirectInput8A::CreateDevice", nullptr, false, false, kAbsolute, true, true},
      {"IDirectInputDevice8A::EnumObjects", nullptr, true, false, kAbsolute, true, true},  // kept without controls
      {"IDirectInputDevice8A::SetDataFormat", "Input.General: SetDataFormat failed 80004005", true, false, kAbsolute,
       true, true},
      // Acquired again by the next update.
      {"IDirectInputDevice8A::Acquire", "Input.General: Acquire failed 80004005", true, true, kAbsolute, true, true},
      // The default range stands in; the axis still moves its keys.
      {"IDirectInputDevice8A::GetProperty", "Input.General: GetProperty failed 80004005", true, true, kNone, true,
       true},
      {"IDirectInputDevice8A::SetProperty", "Input.General: CreateFFEffect, setproperty failed", true, true, kAbsolute,
       false, false},
      {"IDirectInputDevice8A::SetCooperativeLevel", "Input.General: CreateEffect cannot set coop level", true, true,
       kAbsolute, false, false},
      {"IDirectInputDevice8A::CreateEffect", "Input.General: CreateFFEffect, CreateEffect failed", true, true,
       kAbsolute, false, false},
      {"IDirectInputEffect::SetParameters", nullptr, true, true, kAbsolute, true, false},
  };
  // The keyboard is attached first, so for calls made on both devices the one failure hits the
  // keyboard. The calls that build the force effect concern only the pad, which is why those rows
  // keep the keyboard and lose the force.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    const unsigned keyboard = AddStandardKeyboard();
    const unsigned pad = AddStandardJoystick("Rumble", 2, 2, 0, 2);
    logger.lines.clear();
    Platform::Faults::Fail(c.point, static_cast<DWORD>(DIERR_GENERIC));
    ASSERT_TRUE(input.Initialize(&env));
    if (c.line) {
      EXPECT_TRUE(logger.Has(c.line));
    }
    // When CreateDevice fails, the keyboard is left out and the pad moves up from index 1 to 0.
    // The empty name behind it shows that the list ends there.
    const std::uint32_t padIndex = c.keyboardListed ? 1 : 0;
    EXPECT_STREQ(input.DeviceName(padIndex), "Rumble");
    EXPECT_STREQ(input.DeviceName(padIndex + 1), "");
    Platform::Test::SetInputKey(keyboard, 57, true);
    SetInputControl(pad, 0, 0);  // X to the left
    SetInputControl(pad, 2, 1);  // button 0
    // Two updates, so that a keyboard acquired again in the first has been read by the second at
    // the latest.
    Step();
    Step();
    EXPECT_EQ(input.KeyPressed(57), c.keyboardHeard);
    EXPECT_TRUE(input.KeyPressed(219));
    EXPECT_TRUE(input.KeyPressed(223));
    // A keyboard has no analog controls, so number 0 is the pad's X axis whether or not the
    // keyboard is listed.
    EXPECT_EQ(input.AnalogControlType(0), c.xKind);
    EXPECT_EQ(input.HasForceFeedback(padIndex), c.hasForce);
    // 50 arrives as 5000. Where only SetParameters fails, this first force is lost, but the
    // failure is then used up and the second one, 60, arrives as 6000; a pad without an effect
    // refuses both.
    EXPECT_EQ(input.SetDeviceForce(padIndex, 0, 50), c.firstForce);
    EXPECT_EQ(Platform::Test::InputForce(pad), c.firstForce ? 5000 : 0);
    EXPECT_EQ(input.SetDeviceForce(padIndex, 0, 60), c.hasForce);
    EXPECT_EQ(Platform::Test::InputForce(pad), c.hasForce ? 6000 : 0);
    input.Release();
    Platform::Faults::ClearAll();
    // Without the reset the next row would list the devices of this one as well, and the indexes
    // would no longer fit.
    Platform::Test::ResetInputDevices();
  }
}

// A second Initialize without Release keeps the service as it is: no new
// DirectInput object (one that could not even be made), no devices or
// virtual keys twice, the bindings kept, the keys still heard.
TEST_F(DXInput, ASecondInitializeKeepsTheService) {
  const unsigned keyboard = AddStandardKeyboard();
  AddStandardJoystick("Pad", 2, 2);
  Start();
  const std::uint32_t keys = input.VKeyCount();
  input.SetBinding(1, input.MapKeyToVKey(57));
  // Initialize is to return before it asks for a DirectInput object, so this failure is never met
  // and has to be cleared afterwards.
  Platform::Faults::Fail("DirectInput8Create", static_cast<DWORD>(DIERR_GENERIC));
  EXPECT_TRUE(input.Initialize(&env));
  Platform::Faults::ClearAll();
  EXPECT_TRUE(input.IsInitialized());
  EXPECT_STREQ(input.DeviceName(0), "Keyboard");
  EXPECT_STREQ(input.DeviceName(1), "Pad");
  EXPECT_STREQ(input.DeviceName(2), "");
  EXPECT_EQ(input.VKeyCount(), keys);
  EXPECT_EQ(input.Binding(1), input.MapKeyToVKey(57));
  Platform::Test::SetInputKey(keyboard, 57, true);
  Step();
  EXPECT_TRUE(input.KeyPressed(57));
}

TEST_F(DXInput, AnUnpluggedDeviceKeepsItsKeys) {
  const unsigned id = AddStandardJoystick("Pad", 2, 2);
  Start();
  SetInputControl(id, 2, 1);
  Step();
  EXPECT_TRUE(input.KeyPressed(223));
  Platform::Test::RemoveInputDevice(id);
  // The first update finds the device gone and logs it. The button stays down through both,
  // because no new state arrives that could release it.
  Step();
  Step();
  EXPECT_TRUE(input.KeyPressed(223));
  EXPECT_TRUE(logger.Has("Input.General: Poll failed 8007001e"));
  // 80040209 is DIERR_UNPLUGGED: the attempt to acquire the device again fails as well, and the
  // service goes on without it.
  EXPECT_TRUE(logger.Has("Input.General: Acquire failed 80040209"));
}

TEST_F(DXInput, FindCommandUsesTheVirtualKey) {
  // The joystick comes first so that its keys take the lower virtual numbers and shift those of
  // the keyboard.
  AddStandardJoystick("Pad", 2, 2);
  const unsigned id = AddStandardKeyboard();
  Start();
  const std::uint32_t space = input.MapKeyToVKey(156);
  // If both numbers were equal, the test could not tell whether the command listens to the virtual
  // key or to the button number.
  ASSERT_NE(space, 156u);
  input.AddCommand("fire", space, Ostra::ICT_HELD);
  Platform::Test::SetInputKey(id, 156, true);
  Step();
  ASSERT_EQ(recorder.Of(Ostra::IET_COMMAND).size(), 1u);
  EXPECT_STREQ(recorder.Of(Ostra::IET_COMMAND)[0].text.CStr(), "fire");
}

TEST_F(DXInput, BindingsSurviveANewEnumeration) {
  AddStandardKeyboard();
  Start();
  input.SetBinding(1, input.MapKeyToVKey(30));
  input.SetBinding(2, input.MapKeyToVKey(57));
  input.SetBinding(3, 9999);  // not a key: not written
  ByteBuffer bytes;
  MemoryStream out(bytes, 2);
  ASSERT_TRUE(input.SaveBindings(out));
  // 4 bytes at the front and 20 for each of the two valid bindings make 44; the binding to 9999
  // adds nothing.
  EXPECT_EQ(bytes.Size(), 4u + 2u * (4u + 4u + 8u + 4u));
  // Release and a new start build the list of virtual keys again, so the loaded bindings are
  // compared with freshly mapped keys, not with numbers remembered from before.
  input.Release();
  ASSERT_TRUE(input.Initialize(&env));
  MemoryStream in(static_cast<const ByteBuffer&>(bytes), 1);
  EXPECT_TRUE(input.LoadBindings(in));
  EXPECT_EQ(input.Binding(1), input.MapKeyToVKey(30));
  EXPECT_EQ(input.Binding(2), input.MapKeyToVKey(57));
  EXPECT_EQ(input.Binding(3), 0u);
}

// The headless host's scripted key and mouse events reach the service
// through DirectInput, as a real keyboard and mouse would.
TEST_F(DXInput, ScriptedKeysAndClicksReachTheService) {
  AddStandardKeyboard();
  AddStandardMouse();
  Start();
  auto pump = [] {
    MSG msg;
    // Scripted events may still be waiting when no message is, so both have to run out. The outer
    // call only looks at the queue; the inner one takes the message out and passes it on.
    while (Platform::Test::ScriptedEvents() != 0 || PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
  };
  Platform::Test::ScriptKey(window.window, 0x04, true);  // A
  // The real Up key does press 200, unlike the numeric pad's 8 in the keyboard test.
  Platform::Test::ScriptKey(window.window, 0x52, true);  // Up
  Platform::Test::ScriptMouseButton(window.window, {5, 5}, Platform::Test::MouseButton::Left, true);
  pump();
  Step();
  EXPECT_TRUE(input.KeyPressed(30));
  EXPECT_TRUE(input.KeyPressed(200));
  EXPECT_EQ(input.MouseButtons(), Ostra::IMB_LEFT);
  std::vector<std::int32_t> pressed;
  for (const auto& e : recorder.Of(Ostra::IET_BUTTON_DOWN)) pressed.push_back(e.param1);
  // Searched rather than compared by place, because the mouse button adds an event of its own and
  // the order is not fixed here.
  EXPECT_NE(std::find(pressed.begin(), pressed.end(), 30), pressed.end());
  EXPECT_NE(std::find(pressed.begin(), pressed.end(), 200), pressed.end());

  Platform::Test::ScriptKey(window.window, 0x04, false);
  Platform::Test::ScriptMouseButton(window.window, {5, 5}, Platform::Test::MouseButton::Left, false);
  pump();
  Step();
  EXPECT_FALSE(input.KeyPressed(30));
  // Up was never released in the script, so it must stay down while A and the mouse button go up.
  EXPECT_TRUE(input.KeyPressed(200));
  EXPECT_EQ(input.MouseButtons(), 0);
}

}  // namespace
