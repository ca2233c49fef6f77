/*
 * Drives the DirectInput 8 interfaces, the winmm joystick calls and the desktop input settings
 * against simulated devices that the tests attach, move and remove. A test adds a device, finds
 * its instance GUID by enumeration, creates the device object and then goes through data format,
 * cooperative level and acquisition, in that order, before it reads state or starts an effect. The
 * list of devices and the armed faults are shared by the whole process, so the fixtures reset both
 * before and after a test. The fault cases run from a table of function pointers that work on the
 * public members of their fixture. The headless test feeds scripted host events through a message
 * loop and reads them back as device state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Windows.h"
#include "platform/host/Headless.h"
#include "platform/internal/HeadlessScript.h"
#include "platform/testing/DesktopSettings.h"
#include "platform/testing/Faults.h"
#include "platform/testing/InputDevices.h"
#include "tests/platform/ScriptedLoop.h"
#include "tests/support/PlainWindow.h"

namespace {

using Platform::Input::StandardJoystick;

// The data format of a pad's X axis alone, at offset 0.
DIOBJECTDATAFORMAT kXObject[] = {{nullptr, 0, DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0), 0}};
// The packet is 4 bytes long and holds one object, the axis as a LONG at offset 0. A buffer for
// GetDeviceState must therefore be 4 bytes too.
const DIDATAFORMAT kXOnly{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 4, 1, kXObject};

// The parameters of a constant force along that axis.
class ConstantForce {
 public:
  ConstantForce() = default;
  // Copying is ruled out because parameters_ holds pointers to axes_, directions_ and force_ of
  // the same object. A copy would go on pointing into the object it was made from.
  ConstantForce(const ConstantForce&) = delete;
  ConstantForce& operator=(const ConstantForce&) = delete;

  // Fills the one block this object owns and returns a pointer to it. The pointer is good while
  // the object lives, and the next call overwrites what it points to, so two magnitudes cannot be
  // held at once.
  DIEFFECT* Of(LONG magnitude) {
    force_.lMagnitude = magnitude;
    parameters_ = DIEFFECT{};
    parameters_.dwSize = sizeof parameters_;
    // With DIEFF_OBJECTOFFSETS the axis is named by its offset in the device's data format, so
    // SetDataFormat has to come before CreateEffect. The 0 in axes_ is the offset kXOnly gives the
    // X axis.
    parameters_.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
    parameters_.dwGain = DI_FFNOMINALMAX;
    parameters_.cAxes = 1;
    parameters_.rgdwAxes = axes_;
    parameters_.rglDirection = directions_;
    parameters_.cbTypeSpecificParams = sizeof force_;
    parameters_.lpvTypeSpecificParams = &force_;
    return &parameters_;
  }

 private:
  DWORD axes_[1] = {0};
  LONG directions_[1] = {0};
  DICONSTANTFORCE force_{};
  DIEFFECT parameters_{};
};

class DirectInputTest : public ::testing::Test {
 protected:
  // The reset leaves no device attached, so a test sees just the devices it adds itself. Faults
  // are cleared too, as one left armed could make the creation below fail.
  void SetUp() override {
    Platform::Test::ResetInputDevices();
    Platform::Faults::ClearAll();
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
    di = static_cast<IDirectInput8A*>(out);
  }
  void TearDown() override {
    di->Release();
    Platform::Test::ResetInputDevices();
    Platform::Faults::ClearAll();
  }
  // The lambda captures nothing, so that it converts to the plain callback pointer; the list
  // reaches it through the context argument. It stores copies of the instances, which stay usable
  // after the enumeration has returned.
  std::vector<DIDEVICEINSTANCEA> Devices(DWORD type = DI8DEVCLASS_ALL) {
    std::vector<DIDEVICEINSTANCEA> list;
    di->EnumDevices(
        type,
        [](LPCDIDEVICEINSTANCEA d, LPVOID c) {
          static_cast<std::vector<DIDEVICEINSTANCEA>*>(c)->push_back(*d);
          return DIENUM_CONTINUE;
        },
        &list, DIEDFL_ATTACHEDONLY);
    return list;
  }
  // The caller owns the reference it gets back and must release it. A failed creation is recorded
  // by EXPECT_EQ without ending the test, and the result is then whatever the call left in d,
  // which starts as null.
  IDirectInputDevice8A* Create(const GUID& guid) {
    IDirectInputDevice8A* d = nullptr;
    EXPECT_EQ(di->CreateDevice(guid, &d, nullptr), DI_OK);
    return d;
  }
  IDirectInput8A* di = nullptr;
};

// Each call gets one wrong argument, so the three errors can be told apart: an older version
// number, an interface that is not offered, and no place for the result.
TEST_F(DirectInputTest, CreationChecksItsArguments) {
  void* out = nullptr;
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &out, nullptr), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IUnknown, &out, nullptr), DIERR_NOINTERFACE);
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, nullptr, nullptr), DIERR_INVALIDPARAM);
}

// The devices are added as pad, mouse, keyboard but are expected back as keyboard, mouse, pad.
// Other tests rely on this order when they take the pad from the end of the list.
TEST_F(DirectInputTest, EnumeratesTheAttachedDevices) {
  Platform::Test::AddStandardJoystick("Pad", 2, 4, 0, 2);
  Platform::Test::AddStandardMouse();
  Platform::Test::AddStandardKeyboard();
  const auto all = Devices();
  ASSERT_EQ(all.size(), 3u);
  // The low byte of dwDevType is the device type; the bits above it hold the subtype and flags, so
  // they are masked off before comparing.
  EXPECT_EQ(all[0].dwDevType & 0xFF, DI8DEVTYPE_KEYBOARD);
  EXPECT_TRUE(all[0].guidInstance == GUID_SysKeyboard);
  EXPECT_EQ(all[1].dwDevType & 0xFF, DI8DEVTYPE_MOUSE);
  EXPECT_STREQ(all[2].tszInstanceName, "Pad");
  // A GUID that is not zero here marks a device with force feedback. The pad has it through the
  // last argument of AddStandardJoystick, which is 2; the mouse has none.
  EXPECT_NE(all[2].guidFFDriver.Data1, 0u);
  EXPECT_EQ(all[1].guidFFDriver.Data1, 0u);
  EXPECT_EQ(Devices(DI8DEVCLASS_GAMECTRL).size(), 1u);
}

// A callback of an enumeration may release what it enumerates, the last
// reference to it included: the enumeration stops at DIENUM_STOP or goes on
// with the objects it found, and touches nothing freed.
TEST_F(DirectInputTest, ACallbackMayReleaseWhatItEnumerates) {
  Platform::Test::AddStandardJoystick("Pad", 2, 2, 1);
  Platform::Test::AddStandardMouse();
  struct Seen {
    IUnknown* doomed;
    int calls = 0;
  };
  IDirectInputDevice8A* d = Create(Devices().back().guidInstance);  // the pad: X, Y, the hat, two buttons
  Seen objects{d};
  EXPECT_EQ(d->EnumObjects(
                [](LPCDIDEVICEOBJECTINSTANCEA, LPVOID c) {
                  auto& seen = *static_cast<Seen*>(c);
                  // This gives up the sole reference to the device during the first of five
                  // callbacks. The count of 5 below shows that the other four still arrive, and d
                  // must not be used or released after this call.
                  if (seen.calls++ == 0) seen.doomed->Release();
                  return DIENUM_CONTINUE;
                },
                &objects, DIDFT_ALL),
            DI_OK);
  EXPECT_EQ(objects.calls, 5);

  Seen devices{di};
  di->AddRef();  // the fixture's reference stays
  EXPECT_EQ(di->EnumDevices(
                DI8DEVCLASS_ALL,
                [](LPCDIDEVICEINSTANCEA, LPVOID c) {
                  auto& seen = *static_cast<Seen*>(c);
                  if (seen.calls++ == 0) seen.doomed->Release();
                  return DIENUM_CONTINUE;
                },
                &devices, DIEDFL_ATTACHEDONLY),
            DI_OK);
  // The mouse and the pad make two calls, the second of them after the release in the first.
  EXPECT_EQ(devices.calls, 2);
}

TEST_F(DirectInputTest, ObjectsFormatsAndStates) {
  const unsigned id = Platform::Test::AddStandardJoystick("Pad", 2, 2, 1);
  IDirectInputDevice8A* d = Create(Devices()[0].guidInstance);
  std::vector<DIDEVICEOBJECTINSTANCEA> objects;
  d->EnumObjects(
      [](LPCDIDEVICEOBJECTINSTANCEA o, LPVOID c) {
        static_cast<std::vector<DIDEVICEOBJECTINSTANCEA>*>(c)->push_back(*o);
        return DIENUM_CONTINUE;
      },
      &objects, DIDFT_ALL);
  ASSERT_EQ(objects.size(), 5u);  // X, Y, the hat, two buttons: a word each
  EXPECT_TRUE(objects[0].guidType == GUID_XAxis);
  // The objects lie one word of 4 bytes apart, so the fifth, at index 4, begins at 4 * 4 = 16.
  EXPECT_EQ(objects[4].dwOfs, 16u);
  // The axis is addressed by the dwType its enumeration gave, as DIPH_BYID asks. The range starts
  // as 0 to 0, so the 65535 read below must come from the device.
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), objects[0].dwType, DIPH_BYID}, 0, 0};
  ASSERT_EQ(d->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMax, 65535);

  BYTE state[8];
  EXPECT_EQ(d->GetDeviceState(sizeof state, state), DIERR_NOTACQUIRED);
  EXPECT_EQ(d->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
  // Button 1 at 0, X at 4; a word outside the buffer is refused.
  DIOBJECTDATAFORMAT bad[] = {{nullptr, 8, DIDFT_ABSAXIS | DIDFT_ANYINSTANCE, 0}};
  // The packet is 8 bytes and the axis needs 4 of them. Placed at offset 8 it would end at 12,
  // past the buffer a caller passes.
  DIDATAFORMAT badFormat{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 8, 1, bad};
  EXPECT_EQ(d->SetDataFormat(&badFormat), DIERR_INVALIDPARAM);
  // The button is picked by its instance number and the axis by its GUID, so the layout need not
  // follow the device's own order. The button takes one byte at 0, and the axis starts at 4.
  DIOBJECTDATAFORMAT good[] = {{nullptr, 0, DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(1), 0},
                               {&GUID_XAxis, 4, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0}};
  DIDATAFORMAT format{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 8, 2, good};
  ASSERT_EQ(d->SetDataFormat(&format), DI_OK);
  ASSERT_EQ(d->Acquire(), DI_OK);
  // Controls are numbered in the order of the objects: X is 0, Y is 1, the hat is 2 and the
  // buttons are 3 and 4. Control 4 is thus button 1, the one the format asks for, and a pressed
  // button reads as 0x80.
  Platform::Test::SetInputControl(id, 4, 1);
  Platform::Test::SetInputControl(id, 0, 0);
  ASSERT_EQ(d->GetDeviceState(sizeof state, state), DI_OK);
  EXPECT_EQ(state[0], 0x80);
  // Starts at -1, so that the 0 expected below, the low end of the axis, can only come from the
  // copied state.
  LONG x = -1;
  std::memcpy(&x, state + 4, 4);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(d->GetDeviceState(4, state), DIERR_INVALIDPARAM);
  Platform::Test::RemoveInputDevice(id);
  // The loss is reported once and ends the acquisition. The next Poll therefore answers that the
  // device is not acquired, and acquiring it again fails because it is unplugged.
  EXPECT_EQ(d->Poll(), DIERR_INPUTLOST);
  EXPECT_EQ(d->Poll(), DIERR_NOTACQUIRED);
  EXPECT_EQ(d->Acquire(), DIERR_UNPLUGGED);
  d->Release();
}

TEST_F(DirectInputTest, EffectsNeedAnExclusiveAcquisition) {
  const unsigned id = Platform::Test::AddStandardJoystick("Rumble", 2, 1, 0, 2);
  IDirectInputDevice8A* d = Create(Devices()[0].guidInstance);
  ASSERT_EQ(d->SetDataFormat(&kXOnly), DI_OK);
  ConstantForce force;
  IDirectInputEffect* effect = nullptr;
  ASSERT_EQ(d->CreateEffect(GUID_ConstantForce, force.Of(4000), &effect, nullptr), DI_OK);
  // The effect can be created before the device is acquired, but not started. The second attempt
  // below fails as well: the exclusive level was refused for want of a window, so Acquire takes
  // the device shared.
  EXPECT_EQ(effect->Start(1, 0), DIERR_NOTEXCLUSIVEACQUIRED);
  EXPECT_EQ(d->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_INVALIDPARAM);
  d->Acquire();
  EXPECT_EQ(effect->Start(1, 0), DIERR_NOTEXCLUSIVEACQUIRED);
  d->Unacquire();
  EXPECT_EQ(Platform::Test::InputForce(id), 0);
  effect->Release();
  d->Release();
}

// GetProperty and SetProperty check the header, then what the property asks:
// the range a header of its size, the auto-centre a header of the device on a
// pad with force feedback; other properties are not supported.
TEST_F(DirectInputTest, PropertiesCheckTheirHeaderAndTheDevice) {
  Platform::Test::AddStandardJoystick("Plain", 2, 1);
  Platform::Test::AddStandardJoystick("Rumble", 2, 1, 0, 2);
  const auto all = Devices(DI8DEVCLASS_GAMECTRL);
  ASSERT_EQ(all.size(), 2u);
  IDirectInputDevice8A* plain = Create(all[0].guidInstance);
  IDirectInputDevice8A* rumble = Create(all[1].guidInstance);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(rumble, nullptr);
  const DIPROPHEADER rangeHeader{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  const DIPROPHEADER centreHeader{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
  struct Case {
    const char* name;
    IDirectInputDevice8A* device;
    // Held as a reference because the Windows SDK defines the DIPROP_ names as references made
    // from small integers. They are told apart by address, and a copy would try to read a GUID
    // that is not there.
    const GUID& property;
    DIPROPHEADER header;
    HRESULT get, set;
  };
  const Case cases[] = {
      {"a header of another header size",
       plain,
       DIPROP_RANGE,
       {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER) + 4, 0, DIPH_DEVICE},
       DIERR_INVALIDPARAM,
       DIERR_INVALIDPARAM},
      {"a range of the auto-centre's size", plain, DIPROP_RANGE, centreHeader, DIERR_INVALIDPARAM, DIERR_INVALIDPARAM},
      {"a property the devices do not have", rumble, GUID_XAxis, centreHeader, DIERR_UNSUPPORTED, DIERR_UNSUPPORTED},
      {"the auto-centre without force feedback", plain, DIPROP_AUTOCENTER, centreHeader, DIERR_UNSUPPORTED,
       DIERR_UNSUPPORTED},
      {"the auto-centre of an object",
       rumble,
       DIPROP_AUTOCENTER,
       {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_BYID},
       DIERR_INVALIDPARAM,
       DIERR_INVALIDPARAM},
      {"the auto-centre of the range's size", rumble, DIPROP_AUTOCENTER, rangeHeader, DIERR_INVALIDPARAM,
       DIERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DIPROPRANGE range{c.header, 0, 100};
    DIPROPDWORD value{c.header, DIPROPAUTOCENTER_OFF};
    // Passes the structure whose size the header claims, so a callee that goes by dwSize stays
    // within it. The values behind the header, 0 to 100 and DIPROPAUTOCENTER_OFF, are acceptable
    // ones, which leaves the header, the property or the device as the reason for a refusal.
    DIPROPHEADER* header = c.header.dwSize == sizeof(DIPROPRANGE) ? &range.diph : &value.diph;
    EXPECT_EQ(c.device->GetProperty(c.property, header), c.get);
    EXPECT_EQ(c.device->SetProperty(c.property, header), c.set);
  }
  EXPECT_EQ(plain->GetProperty(DIPROP_RANGE, nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(plain->SetProperty(DIPROP_RANGE, nullptr), DIERR_INVALIDPARAM);

  // The auto-centre of a pad with force feedback is on until it is set off.
  DIPROPDWORD centre{centreHeader, 7};
  // The 7 put in beforehand is neither on nor off, so finding DIPROPAUTOCENTER_ON shows that the
  // call wrote the value. The same trick is used again after the setting is turned off.
  ASSERT_EQ(rumble->GetProperty(DIPROP_AUTOCENTER, &centre.diph), DI_OK);
  EXPECT_EQ(centre.dwData, DIPROPAUTOCENTER_ON);
  EXPECT_EQ(rumble->SetProperty(DIPROP_AUTOCENTER, &centre.diph), DI_OK);
  centre.dwData = 2;
  EXPECT_EQ(rumble->SetProperty(DIPROP_AUTOCENTER, &centre.diph), DIERR_INVALIDPARAM);
  centre.dwData = DIPROPAUTOCENTER_OFF;
  ASSERT_EQ(rumble->SetProperty(DIPROP_AUTOCENTER, &centre.diph), DI_OK);
  centre.dwData = 7;
  ASSERT_EQ(rumble->GetProperty(DIPROP_AUTOCENTER, &centre.diph), DI_OK);
  EXPECT_EQ(centre.dwData, DIPROPAUTOCENTER_OFF);
  // A range whose ends are the wrong way round is refused.
  DIPROPRANGE backwards{rangeHeader, 10, 10};
  // Both ends are 10 here, so a range without any width is refused as well.
  EXPECT_EQ(plain->SetProperty(DIPROP_RANGE, &backwards.diph), DIERR_INVALIDPARAM);
  plain->Release();
  rumble->Release();
}

// Injected DirectInput failures: the call answers the armed HRESULT, leaves
// what it would have changed as it was, and the next call goes ahead. The
// calls work on a force-feedback pad, set up as far as each call needs.
class DirectInputFaults : public DirectInputTest {
 public:
  using DirectInputTest::Devices;
  using DirectInputTest::di;

  // The base set-up comes first because it resets the devices and would take the pad away again.
  // The window is there for the exclusive cooperative level, which is refused without one.
  void SetUp() override {
    DirectInputTest::SetUp();
    padId = Platform::Test::AddStandardJoystick("Rumble", 2, 1, 0, 2);
    window = TestSupport::PlainWindow("DirectInputFaults", "Faults", WS_POPUP, 0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
  }
  // The effect and the pad are released before the base class releases the DirectInput object. The
  // window goes before its class, since Windows does not unregister a class that still has a
  // window.
  void TearDown() override {
    Clean();
    DestroyWindow(window);
    UnregisterClassA("DirectInputFaults", nullptr);
    DirectInputTest::TearDown();
  }
  // Nulling the pointers matters as much as releasing: Created makes a new pad only when pad is
  // null. The next call thus starts from a device without format, level, acquisition or changed
  // range.
  void Clean() {
    if (effect) effect->Release();
    if (pad) pad->Release();
    effect = nullptr;
    pad = nullptr;
    objectsSeen = 0;
  }

  // The steps of the set-up; each answers whether it and the ones before went through.
  bool Created() { return pad || di->CreateDevice(Devices()[0].guidInstance, &pad, nullptr) == DI_OK; }
  bool Formatted() { return Created() && pad->SetDataFormat(&kXOnly) == DI_OK; }
  // The level is set before Acquire because DirectInput refuses to change it on an acquired
  // device. Use one set-up chain between two calls of Clean: Created remembers that it has run,
  // but the later steps would be repeated, and a second WithEffect would overwrite the effect
  // pointer.
  bool Exclusive() {
    return Formatted() && pad->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_BACKGROUND) == DI_OK &&
           pad->Acquire() == DI_OK;
  }
  bool WithEffect(LONG magnitude) {
    return Exclusive() && pad->CreateEffect(GUID_ConstantForce, Force(magnitude), &effect, nullptr) == DI_OK;
  }
  bool Playing(LONG magnitude) { return WithEffect(magnitude) && effect->Start(1, 0) == DI_OK; }

  DIEFFECT* Force(LONG magnitude) { return force.Of(magnitude); }
  DIPROPRANGE Range(LONG low, LONG high) {
    return DIPROPRANGE{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, low, high};
  }
  // The X axis's range as the device answers it.
  DIPROPRANGE XRange() {
    // The -1 ends cannot be mistaken for the default range of 0 to 65535 if the call leaves them
    // alone. Object 0 with DIPH_BYOFFSET is the X axis, also in the SetProperty case, which asks
    // without a data format.
    DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET}, -1, -1};
    EXPECT_EQ(pad->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    return range;
  }

  unsigned padId = 0;
  HWND window = nullptr;
  IDirectInputDevice8A* pad = nullptr;
  IDirectInputEffect* effect = nullptr;
  int objectsSeen = 0;
  ConstantForce force;
  DIPROPRANGE range{};
};

// `call` answers the HRESULT of the one call under test (kNotSetUp when the
// set-up before it failed); `kept` whether what it would have changed is as
// it was.
struct DiFaultCase {
  // The name that both arms the fault and selects what CallCounter counts, so it must match the
  // name used at the check exactly.
  const char* point;
  HRESULT (*call)(DirectInputFaults&);
  bool (*kept)(DirectInputFaults&);
};

// Equal to neither kArmed nor DI_OK, so a set-up that fails makes both comparisons in the loop
// fail instead of passing for the result under test.
constexpr HRESULT kNotSetUp = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT kArmed = DIERR_INPUTLOST;

const DiFaultCase kDiFaultCases[] = {
    {"IDirectInput8A::CreateDevice",
     [](DirectInputFaults& t) { return t.di->CreateDevice(t.Devices()[0].guidInstance, &t.pad, nullptr); },
     [](DirectInputFaults& t) { return t.pad == nullptr; }},
    {"IDirectInputDevice8A::EnumObjects",
     [](DirectInputFaults& t) {
       if (!t.Created()) return kNotSetUp;
       return t.pad->EnumObjects(
           [](LPCDIDEVICEOBJECTINSTANCEA, LPVOID c) {
             ++*static_cast<int*>(c);
             return DIENUM_CONTINUE;
           },
           &t.objectsSeen, DIDFT_ALL);
     },
     [](DirectInputFaults& t) { return t.objectsSeen == 0; }},
    {"IDirectInputDevice8A::GetProperty",
     [](DirectInputFaults& t) {
       if (!t.Created()) return kNotSetUp;
       // The two -7 ends serve as a mark: if both are still there after the failed call, nothing
       // was written to the caller's structure.
       t.range = DIPROPRANGE{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_BYOFFSET}, -7, -7};
       return t.pad->GetProperty(DIPROP_RANGE, &t.range.diph);
     },
     [](DirectInputFaults& t) { return t.range.lMin == -7 && t.range.lMax == -7; }},
    {"IDirectInputDevice8A::SetProperty",
     [](DirectInputFaults& t) {
       if (!t.Created()) return kNotSetUp;
       t.range = t.Range(-100, 100);
       return t.pad->SetProperty(DIPROP_RANGE, &t.range.diph);
     },
     [](DirectInputFaults& t) { return t.XRange().lMin == 0 && t.XRange().lMax == 65535; }},
    {"IDirectInputDevice8A::SetDataFormat",
     [](DirectInputFaults& t) { return t.Created() ? t.pad->SetDataFormat(&kXOnly) : kNotSetUp; },
     [](DirectInputFaults& t) { return t.pad->Acquire() == DIERR_INVALIDPARAM; }},  // still no format
    {"IDirectInputDevice8A::SetCooperativeLevel",
     [](DirectInputFaults& t) {
       if (!t.Formatted()) return kNotSetUp;
       return t.pad->SetCooperativeLevel(t.window, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
     },
     [](DirectInputFaults& t) {  // still shared: an effect cannot start
       // The level cannot be read back, so it is inferred. Acquire and CreateEffect succeed at
       // either level, but Start answers DIERR_NOTEXCLUSIVEACQUIRED only if the device was not
       // taken exclusively.
       return t.pad->Acquire() == DI_OK &&
              t.pad->CreateEffect(GUID_ConstantForce, t.Force(0), &t.effect, nullptr) == DI_OK &&
              t.effect->Start(1, 0) == DIERR_NOTEXCLUSIVEACQUIRED;
     }},
    {"IDirectInputDevice8A::Acquire", [](DirectInputFaults& t) { return t.Formatted() ? t.pad->Acquire() : kNotSetUp; },
     [](DirectInputFaults& t) {
       BYTE state[4];
       return t.pad->GetDeviceState(sizeof state, state) == DIERR_NOTACQUIRED;
     }},
    {"IDirectInputDevice8A::CreateEffect",
     [](DirectInputFaults& t) {
       if (!t.Exclusive()) return kNotSetUp;
       return t.pad->CreateEffect(GUID_ConstantForce, t.Force(4000), &t.effect, nullptr);
     },
     [](DirectInputFaults& t) { return t.effect == nullptr; }},
    {"IDirectInputEffect::SetParameters",
     [](DirectInputFaults& t) {
       if (!t.Playing(4000)) return kNotSetUp;
       // Force(9000) rewrites the same block that described the playing effect, as the fixture has
       // just one. The pad must still play 4000 afterwards, so the check also shows that the
       // playing force does not follow the caller's block.
       return t.effect->SetParameters(t.Force(9000), DIEP_TYPESPECIFICPARAMS);
     },
     [](DirectInputFaults& t) { return Platform::Test::InputForce(t.padId) == 4000; }},
    {"IDirectInputEffect::Start",
     [](DirectInputFaults& t) { return t.WithEffect(4000) ? t.effect->Start(1, 0) : kNotSetUp; },
     [](DirectInputFaults& t) { return Platform::Test::InputForce(t.padId) == 0; }},
    // Parameters with DIEP_START answer the failure of the start.
    {"IDirectInputEffect::Start",
     [](DirectInputFaults& t) {
       // The effect starts out with magnitude 0 and is not playing, so a force of 4000 on the pad
       // could only come from the start that DIEP_START asks for.
       if (!t.WithEffect(0)) return kNotSetUp;
       return t.effect->SetParameters(t.Force(4000), DIEP_TYPESPECIFICPARAMS | DIEP_START);
     },
     [](DirectInputFaults& t) { return Platform::Test::InputForce(t.padId) == 0; }},
};

// The fault is armed before the case runs its own set-up, so that set-up must not pass through the
// same point, or it would use up the fault and the case would answer kNotSetUp. This is why the
// Acquire case stops at Formatted and does not go through Exclusive.
TEST_F(DirectInputFaults, EachAnswersTheArmedErrorChangesNothingAndIsSpentAfterOneCall) {
  for (const DiFaultCase& c : kDiFaultCases) {
    SCOPED_TRACE(c.point);
    Platform::Faults::Fail(c.point, static_cast<DWORD>(kArmed));
    EXPECT_EQ(c.call(*this), kArmed);
    EXPECT_TRUE(c.kept(*this));
    Clean();
    // Created after the kept check and Clean, so their calls are not counted. A count of 1 shows
    // that the successful call went through the named point exactly once; for the last case that
    // means SetParameters passes the check of Start.
    Platform::Test::CallCounter counter(c.point);
    EXPECT_EQ(c.call(*this), DI_OK);
    EXPECT_EQ(counter.Count(), 1u) << "the second call reached the check";
    Clean();
  }
}

// The headless machine starts with a keyboard and a mouse, which the
// scripted key and mouse events move.
TEST(HeadlessDevices, ScriptedEventsMoveTheKeyboardAndMouse) {
  void* out = nullptr;
  ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
  auto* di = static_cast<IDirectInput8A*>(out);
  std::vector<GUID> found;
  di->EnumDevices(
      DI8DEVCLASS_ALL,
      [](LPCDIDEVICEINSTANCEA d, LPVOID c) {
        static_cast<std::vector<GUID>*>(c)->push_back(d->guidInstance);
        return DIENUM_CONTINUE;
      },
      &found, DIEDFL_ATTACHEDONLY);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE(found[0] == GUID_SysKeyboard);
  EXPECT_TRUE(found[1] == GUID_SysMouse);

  IDirectInputDevice8A* keyboard = nullptr;
  IDirectInputDevice8A* mouse = nullptr;
  ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
  // One entry per key code, with the code as its offset, so keyState can be indexed by code.
  // DIDFT_OPTIONAL lets the format be accepted though the keyboard may not have all 256 keys. The
  // vector must be full before keys.data() is taken below, because growing it moves the entries.
  std::vector<DIOBJECTDATAFORMAT> keys;
  for (DWORD k = 0; k < 256; ++k)
    keys.push_back({&GUID_Key, k, DIDFT_BUTTON | DIDFT_MAKEINSTANCE(k) | DIDFT_OPTIONAL, 0});
  DIDATAFORMAT keyFormat{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 256, keys.data()};
  DIOBJECTDATAFORMAT pointer[] = {{&GUID_XAxis, 0, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
                                  {&GUID_YAxis, 4, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
                                  {&GUID_ZAxis, 8, DIDFT_AXIS | DIDFT_ANYINSTANCE, 0},
                                  {nullptr, 12, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
                                  {nullptr, 13, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0},
                                  {nullptr, 14, DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0}};
  // Three axes of 4 bytes and three buttons of one byte make 15, rounded up to 16 because
  // DirectInput wants a packet size that is a multiple of 4. The buttons name no instance and are
  // matched in turn, which puts the right one at offset 13.
  DIDATAFORMAT mouseFormat{sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 16, 6, pointer};
  ASSERT_EQ(keyboard->SetDataFormat(&keyFormat), DI_OK);
  ASSERT_EQ(mouse->SetDataFormat(&mouseFormat), DI_OK);
  ASSERT_EQ(keyboard->Acquire(), DI_OK);
  ASSERT_EQ(mouse->Acquire(), DI_OK);

  HWND window = TestSupport::PlainWindow("DeviceEvents", "Devices", WS_POPUP, 100, 50, 320, 200);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  using Platform::Host::HostEvent;
  Platform::Internal::ScriptEvent(Platform::Host::MouseEvent(HostEvent::Kind::MouseMove, window, {10, 10}));
  ASSERT_TRUE(PlatformTest::RunScriptedLoop());
  BYTE pointerState[16];
  // Mouse axes report the motion since the last read. Reading here uses up the way to (10, 10), so
  // the values checked later count from that point.
  ASSERT_EQ(mouse->GetDeviceState(sizeof pointerState, pointerState), DI_OK);  // the way to (10, 10) is read

  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window, 0x04, true));  // A
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window, 0x4F, true));  // Right
  Platform::Internal::ScriptEvent(Platform::Host::KeyEvent(window, 0x4F, false));
  Platform::Internal::ScriptEvent(Platform::Host::MouseEvent(HostEvent::Kind::MouseMove, window, {15, 7}));
  HostEvent click = Platform::Host::MouseEvent(HostEvent::Kind::MouseButton, window, {17, 7});
  click.button = HostEvent::Button::Right;
  click.down = true;
  Platform::Internal::ScriptEvent(click);
  HostEvent wheel = Platform::Host::MouseEvent(HostEvent::Kind::Wheel, window, {17, 7});
  wheel.wheelSteps = -2;
  Platform::Internal::ScriptEvent(wheel);
  ASSERT_TRUE(PlatformTest::RunScriptedLoop());

  BYTE keyState[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof keyState, keyState), DI_OK);
  // The script names keys by USB usage while DirectInput indexes them by scan code: A is usage
  // 0x04 and code 30. Right was pressed and let go before the read, so it shows as up like the
  // rest.
  for (int k = 0; k < 256; ++k) EXPECT_EQ(keyState[k], k == 30 ? 0x80 : 0) << k;
  ASSERT_EQ(mouse->GetDeviceState(sizeof pointerState, pointerState), DI_OK);
  LONG motion[3];
  std::memcpy(motion, pointerState, sizeof motion);
  // The pointer goes from (10, 10) to (15, 7) and, with the click, to (17, 7): 5 + 2 = 7 across
  // and -3 down. The wheel event is at the same place and adds no motion, and its -2 steps of 120
  // give -240.
  EXPECT_EQ(motion[0], 7);
  EXPECT_EQ(motion[1], -3);
  EXPECT_EQ(motion[2], -240);
  EXPECT_EQ(pointerState[12], 0);
  EXPECT_EQ(pointerState[13], 0x80);
  ASSERT_EQ(mouse->GetDeviceState(sizeof pointerState, pointerState), DI_OK);
  std::memcpy(motion, pointerState, sizeof motion);
  EXPECT_EQ(motion[0], 0);  // motion is reported once; the button stays down
  EXPECT_EQ(pointerState[13], 0x80);

  DestroyWindow(window);
  UnregisterClassA("DeviceEvents", nullptr);
  mouse->Release();
  keyboard->Release();
  di->Release();
}

TEST(Winmm, JoysticksOfTheDeviceSource) {
  Platform::Test::ResetInputDevices();
  JOYINFO info{};
  // Two is the number of joystick slots, not of pads attached, as there are none yet. An empty
  // slot answers JOYERR_UNPLUGGED, while an id beyond the slots, such as 5 below, answers
  // JOYERR_PARMS.
  EXPECT_EQ(Platform::Winmm::JoyGetNumDevs(), 2u);
  EXPECT_EQ(Platform::Winmm::JoyGetPos(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
  const unsigned id = Platform::Test::AddStandardJoystick("Pad", 2, 2);
  Platform::Test::SetInputControl(id, 0, 65535);
  // This pad has no hat, so its controls are X, Y and then the buttons at 2 and 3. Control 3 is
  // the second button, reported as the bit JOY_BUTTON2.
  Platform::Test::SetInputControl(id, 3, 1);
  ASSERT_EQ(Platform::Winmm::JoyGetPos(JOYSTICKID1, &info), JOYERR_NOERROR);
  EXPECT_EQ(info.wXpos, 65535u);
  EXPECT_EQ(info.wButtons, JOY_BUTTON2);
  EXPECT_EQ(Platform::Winmm::JoyGetPos(JOYSTICKID2, &info), JOYERR_UNPLUGGED);
  EXPECT_EQ(Platform::Winmm::JoyGetPos(5, &info), JOYERR_PARMS);
  HMODULE winmm = LoadLibraryA("winmm.dll");
  ASSERT_NE(winmm, nullptr);
  EXPECT_NE(GetProcAddress(winmm, "joyGetPos"), nullptr);
  EXPECT_EQ(GetProcAddress(winmm, "joyGetPosEx"), nullptr);
  FreeLibrary(winmm);
  Platform::Test::ResetInputDevices();
}

TEST(DesktopSettings, DefaultsAndLayout) {
  Platform::Test::ResetDesktopSettings();
  // Both variables start at values other than the expected 1 and 31, so the checks below hold only
  // if the calls filled them in.
  int delay = -1;
  DWORD speed = 0;
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &delay, 0));
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &speed, 0));
  EXPECT_EQ(delay, 1);
  EXPECT_EQ(speed, 31u);
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 0);
  Platform::Test::SetMouseButtonsSwapped(true);
  EXPECT_EQ(GetSystemMetrics(SM_SWAPBUTTON), 1);
  Platform::Test::ResetDesktopSettings();
  struct Case {
    UINT scan, vk;
  } cases[] = {{0x15, 'Z'}, {0x2C, 'Y'}, {0x1A, 0xBA}, {0x27, 0xC0}, {0x36, 0x10}, {0x48, 0x26}, {0x54, 0}, {0x100, 0}};
  // Z and Y sit in each other's place compared with a US keyboard, as on a German one. The right
  // Shift key, 0x36, gives the common Shift code 0x10 without telling the side, and scan codes
  // with no key behind them, 0x54 and 0x100, give 0. The line below takes Z the opposite way, back
  // to 0x15.
  for (const Case& c : cases) EXPECT_EQ(MapVirtualKeyA(c.scan, MAPVK_VSC_TO_VK), c.vk) << c.scan;
  EXPECT_EQ(MapVirtualKeyA('Z', MAPVK_VK_TO_VSC), 0x15u);
}

}  // namespace
