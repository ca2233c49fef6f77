/*
 * Reads mice, keyboards and joysticks through DirectInput and reports them as presses and releases
 * of one numbered list of virtual keys. Initialize enumerates the devices; each is set up in
 * DeviceStep, which lists its controls through ObjectStep, and CreateVirtualKeys then names the
 * keys and fills the default maps. ObjectStep and CreateVirtualKeys count keys separately and must
 * advance by the same amounts, or polled states land on the wrong keys. Afterwards Run polls the
 * devices once per step, WindowProc acquires or gives them up as the window's activation changes,
 * and Release takes everything down.
 */
#include "devices/DXInput.h"

#include <cmath>
#include <cstring>

#include "platform/DesktopSettings.h"
#include "platform/WindowManager.h"

namespace Ostra {
namespace {

constexpr DWORD kMouseType = DI8DEVTYPE_MOUSE;
constexpr DWORD kKeyboardType = DI8DEVTYPE_KEYBOARD;
// The low byte of a DirectInput device type is the main kind; the bits above it hold the subtype
// and are ignored when comparing.
constexpr std::int32_t kKindMask = 0xFF;
constexpr int kMouseButtons = 3;
constexpr int kJoystickButtons = 16;

bool IsButton(std::int32_t objectType) { return (objectType & (DIDFT_PSHBUTTON | DIDFT_TGLBUTTON)) != 0; }

// Windows key codes that do not stand for a key of their own in the layout map.
bool IgnoredKeyCode(UINT code) { return code == 0 || (code >= 0x25 && code <= 0x28); }

}  // namespace

CDXInput::CDXInput() { active_ = true; }

CDXInput::~CDXInput() { CDXInput::Release(); }

void CDXInput::Stop() {
  RemoveAllListeners();
  Release();
}

// The tap marks are cleared before the poll, so a mark set during it lasts until the next step.
// Before Initialize there may be no key array, hence the test of vkeys_.
void CDXInput::Run(std::int32_t) {
  for (std::uint32_t k = 0; vkeys_ && k < vkeyCount_; ++k) {
    vkeys_[k].tapSeen = false;
    vkeys_[k].tapUnclaimed = false;
  }
  Update();
}

bool CDXInput::Initialize(Vek::IEnvironment* environment) {
  // A service that runs already stays as it is.
  if (initialised_) return true;
  if (!OsBasicInput::Initialize(environment)) return false;
  LogFull("DXInput Initialize");
  HWND window = WindowFromEnvironment();
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  void* created = nullptr;
  if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &created, nullptr))) {
    LogFull("DXInput DirectInput8Create failed");
    initialised_ = true;
    OsBasicInput::Release();
    return false;
  }
  directInput_ = static_cast<IDirectInput8A*>(created);
  // Both are running state for the callbacks: DeviceStep advances them and ObjectStep reads them
  // to know whose control it was handed.
  currentDevice_ = 0;
  joystickCount_ = 0;
  LogFull("DXInput Enumerating Devices");
  if (directInput_->EnumDevices(DI8DEVCLASS_ALL, &EnumDeviceCallback, this, DIEDFL_ATTACHEDONLY) != DI_OK) {
    LogFull("DXInput Enumerating Devices failed");
    // Release does nothing while initialised_ is false. Raising it first lets Release free the
    // devices found so far and the DirectInput object; it lowers the flag again at its end.
    initialised_ = true;
    Release();
    return false;
  }
  LogFull("DXInput Enumerating Devices done");
  LogFull("DXInput Creating Virtual Keys");
  // Comes after the enumeration because the key array is allocated once, for the final count.
  CreateVirtualKeys();
  LogFull("DXInput Creating Virtual Keys done");
  LogFull("DXInput Initialize done");
  initialised_ = true;
  return true;
}

// Always continues, so a device that cannot be created is passed over and the remaining ones are
// still found.
BOOL CDXInput::EnumDeviceCallback(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
  static_cast<CDXInput*>(context)->DeviceStep(instance);
  return DIENUM_CONTINUE;
}

BOOL CDXInput::EnumObjectCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context) {
  static_cast<CDXInput*>(context)->ObjectStep(object);
  return DIENUM_CONTINUE;
}

BOOL CDXInput::CountActuatorsCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID context) {
  if (object->dwFlags & DIDOI_FFACTUATOR) ++*static_cast<std::int32_t*>(context);
  return DIENUM_CONTINUE;
}

// The order matters: the device is added before its objects are listed, because ObjectStep reaches
// it through currentDevice_; the data format is built from the controls that listing found; and
// DirectInput accepts a data format only while the device is not acquired, so acquiring comes
// last.
void CDXInput::DeviceStep(LPCDIDEVICEINSTANCEA instance) {
  IDirectInputDevice8A* device = nullptr;
  if (FAILED(directInput_->CreateDevice(instance->guidInstance, &device, nullptr)) || !device) return;
  LogFull("Enum Device %s", instance->tszInstanceName);
  auto* record = new tDXDevice();
  record->device = device;
  tInputDevice entry;
  entry.name = Vek::string(instance->tszInstanceName);
  entry.backend = record;
  currentDevice_ = AddDevice(entry);
  currentDeviceType_ = static_cast<std::int32_t>(instance->dwDevType);
  device->EnumObjects(&EnumObjectCallback, this, DIDFT_ALL);
  const DWORD type = instance->dwDevType & 0xFF;
  // Counted after the objects were listed, so ObjectStep sees 0 for the first joystick and 1 for
  // the second. Any device that is neither mouse nor keyboard counts as a joystick.
  if (type != kMouseType && type != kKeyboardType) ++joystickCount_;
  SetDataFormat(currentDevice_);
  // A device without a force feedback driver reports a null GUID here and gets no effect.
  const GUID& ff = instance->guidFFDriver;
  if (ff.Data1 || ff.Data2 || ff.Data3) CreateEffect(currentDevice_);
  // Devices are acquired at once, whatever window is in front, so that the
  // service hears them from the first step.
  if (active_) {
    // A failure is not final: PollDevice tries again when the device reports that it is not
    // acquired. If CreateEffect has acquired it already, the call still counts as a success and
    // the effect starts.
    const HRESULT hr = device->Acquire();
    if (FAILED(hr))
      LogGeneral("Acquire failed %x", static_cast<unsigned>(hr));
    else if (record->effect)
      record->effect->Start(1, 0);
  }
}

// Turns one device object into a control and reserves its virtual keys by raising vkeyCount_: two
// for an axis, one for a button, four for a POV. With the count at 5, an axis gets keys 5 and 6
// and the button after it key 7.
void CDXInput::ObjectStep(LPCDIDEVICEOBJECTINSTANCEA object) {
  if (object->dwType & DIDFT_NODATA) return;
  LogFull("Enum Object %s", object->tszName);
  tInputDevice& device = devices_[static_cast<std::size_t>(currentDevice_)];
  auto* record = static_cast<tDXDevice*>(device.backend);
  tInputCtrl control(currentDevice_, Vek::string(object->tszName), CK_NONE, static_cast<std::int32_t>(object->dwOfs));
  control.objectType = static_cast<std::int32_t>(object->dwType);
  control.firstVKey = static_cast<std::int32_t>(vkeyCount_);
  std::int32_t kind = 0;
  const std::int32_t type = currentDeviceType_ & kKindMask;
  if (type == static_cast<std::int32_t>(kKeyboardType)) {
    kind = DK_KEYBOARD;
    control.kind = CK_BUTTON;
    // For a keyboard the object's offset serves as the scan code. Without the extended bit, number
    // pad 4 (0x4B) maps to the code of the left arrow, 0x25, so the arrow codes are turned into 0
    // and claim no layout key.
    const UINT code = MapVirtualKeyA(object->dwOfs, MAPVK_VSC_TO_VK);
    control.windowsKeyCode = IgnoredKeyCode(code) ? 0 : static_cast<std::int32_t>(code);
  } else if (type == static_cast<std::int32_t>(kMouseType)) {
    kind = DK_MOUSE;
  } else if (joystickCount_ == 0) {
    kind = DK_JOYSTICK1;
  } else if (joystickCount_ == 1) {
    kind = DK_JOYSTICK2;
  } else {
    LogGeneral("Unknown Device Type found");
  }
  // The axis bits go into kind before the range is asked for, so they stay even if the query
  // fails. Axes other than X and Y get no bit and therefore no default button later.
  auto askRange = [&](const char* found) {
    if (object->guidType == GUID_XAxis) kind |= DK_XAXIS;
    if (object->guidType == GUID_YAxis) kind |= DK_YAXIS;
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof(DIPROPRANGE);
    range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = DIPH_BYID;
    const HRESULT hr = record->device->GetProperty(DIPROP_RANGE, &range.diph);
    if (FAILED(hr)) {
      LogGeneral("GetProperty failed %x", static_cast<unsigned>(hr));
      return false;
    }
    control.rangeLow = range.lMin;
    control.rangeHigh = range.lMax;
    LogFull(found, range.lMin, range.lMax);
    return true;
  };
  const DWORD t = object->dwType;
  if (t & DIDFT_ABSAXIS) {
    if (object->dwFlags & DIDOI_FFACTUATOR) {
      record->ffAxes.push_back(object->dwOfs);
      ++record->ffAxisCount;
    }
    // If the range is unknown the control keeps CK_NONE, yet its two keys are reserved all the
    // same: CreateVirtualKeys goes by objectType and would otherwise fall out of step.
    if (askRange("Absolute Axis found, Range %d bis %d")) control.kind = CK_ABSAXIS;
    vkeyCount_ += 2;
    // Set before the control goes into the analog list, which holds its own entries; the
    // assignment further down would not reach them.
    control.deviceKind = kind;
    control.analogIndex = AddDeviceAnalogControl(currentDevice_, control);
  } else if (t & DIDFT_RELAXIS) {
    askRange("Relative Axis found, Range %d bis %d");
    // The low end holds the previous poll's value; before the first poll
    // the axis has not moved.
    control.rangeLow = 0;
    control.kind = CK_RELAXIS;
    vkeyCount_ += 2;
  } else if (t & (DIDFT_PSHBUTTON | DIDFT_TGLBUTTON)) {
    control.kind = CK_BUTTON;
    LogFull("Pushbutton found");
    vkeyCount_ += 1;
  } else if (t & DIDFT_POV) {
    control.kind = CK_POV;
    LogFull("POV found");
    vkeyCount_ += 4;
    control.deviceKind = kind;
    control.analogIndex = AddDeviceAnalogControl(currentDevice_, control);
  } else {
    // Such a control reserves no keys but is still added, so it has its place in the data format.
    LogGeneral("Unsupported control type found (%x)", static_cast<unsigned>(t));
  }
  control.deviceKind = kind;
  LogFull("Device Control Index (%d)", AddDeviceControl(currentDevice_, control));
}

// Describes the device's state block to DirectInput with one entry per control. The block has four
// bytes per control, so 10 controls make 40 bytes, and device.state has the same size because
// PollDevice passes that size when it reads.
void CDXInput::SetDataFormat(std::int32_t index) {
  tInputDevice& device = devices_[static_cast<std::size_t>(index)];
  auto* record = static_cast<tDXDevice*>(device.backend);
  const std::size_t n = device.controls.size();
  device.state.assign(n, 0);
  std::vector<DIOBJECTDATAFORMAT> objects(n);
  for (std::size_t i = 0; i < n; ++i)
    objects[i] = DIOBJECTDATAFORMAT{nullptr, static_cast<DWORD>(device.controls[i].dataOffset),
                                    static_cast<DWORD>(device.controls[i].objectType), 0};
  DIDATAFORMAT format{};
  format.dwSize = sizeof(DIDATAFORMAT);
  format.dwObjSize = sizeof(DIOBJECTDATAFORMAT);
  format.dwFlags = 0;
  format.dwDataSize = static_cast<DWORD>(n * 4);
  format.dwNumObjs = static_cast<DWORD>(n);
  format.rgodf = objects.data();
  const HRESULT hr = record->device->SetDataFormat(&format);
  if (FAILED(hr))
    LogGeneral("SetDataFormat failed %x", static_cast<unsigned>(hr));
  else
    LogFull("SetDataFormat succeeded (%d Bytes allocated)", static_cast<int>(format.dwDataSize));
}

// Prepares a constant force that SetDeviceForce changes later. An early return leaves the record
// without an effect, and the device goes on as plain input. Auto-centering and the cooperative
// level are set before Acquire because DirectInput refuses both on an acquired device.
void CDXInput::CreateEffect(std::int32_t index) {
  auto* record = static_cast<tDXDevice*>(devices_[static_cast<std::size_t>(index)].backend);
  IDirectInputDevice8A* device = record->device;
  DIPROPDWORD autoCenter{};
  autoCenter.diph.dwSize = sizeof(DIPROPDWORD);
  autoCenter.diph.dwHeaderSize = sizeof(DIPROPHEADER);
  autoCenter.diph.dwObj = 0;
  autoCenter.diph.dwHow = DIPH_DEVICE;
  autoCenter.dwData = DIPROPAUTOCENTER_OFF;
  if (FAILED(device->SetProperty(DIPROP_AUTOCENTER, &autoCenter.diph))) {
    LogGeneral("CreateFFEffect, setproperty failed");
    return;
  }
  // SetDeviceForce combines at most two directions. Further entries in ffAxes stay but are not
  // passed on, as cAxes limits how many are read.
  if (record->ffAxisCount > 2) record->ffAxisCount = 2;
  if (record->ffAxisCount == 0) {
    LogGeneral("CreateFFEffect, no axis detected");
    return;
  }
  record->directions[0] = record->directions[1] = 0;
  // DirectInput plays forces only with exclusive access; background access keeps the device usable
  // while another window is in front.
  if (FAILED(device->SetCooperativeLevel(mainWindow_, DISCL_EXCLUSIVE | DISCL_BACKGROUND))) {
    LogGeneral("CreateEffect cannot set coop level");
    return;
  }
  device->Acquire();
  // The effect starts with no force and runs without end, so starting it moves nothing until
  // SetDeviceForce gives it a strength.
  DICONSTANTFORCE force{0};
  DIEFFECT effect{};
  effect.dwSize = sizeof(DIEFFECT);
  effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  effect.dwDuration = INFINITE;
  effect.dwSamplePeriod = 0;
  effect.dwGain = DI_FFNOMINALMAX;
  effect.dwTriggerButton = DIEB_NOTRIGGER;
  effect.dwTriggerRepeatInterval = 0;
  effect.cAxes = record->ffAxisCount;
  // The axes were recorded by their data offsets, which is what DIEFF_OBJECTOFFSETS announces.
  effect.rgdwAxes = record->ffAxes.data();
  effect.rglDirection = record->directions;
  effect.lpEnvelope = nullptr;
  effect.cbTypeSpecificParams = sizeof(DICONSTANTFORCE);
  effect.lpvTypeSpecificParams = &force;
  effect.dwStartDelay = 0;
  if (FAILED(device->CreateEffect(GUID_ConstantForce, &effect, &record->effect, nullptr))) {
    record->effect = nullptr;
    LogGeneral("CreateFFEffect, CreateEffect failed");
  }
}

void CDXInput::CreateVirtualKeys() {
  // The wheel has no device object behind it, so its two keys are appended by hand with device -1.
  // Their controls come last in controls_ and take the last two numbers: a count of 106 becomes
  // 108, with the wheel on 106 and 107.
  vkeyCount_ += 2;
  for (int i = 0; i < 2; ++i) {
    tInputCtrl wheel(-1, Vek::string(i == 0 ? "Mousewheel up" : "Mousewheel down"), CK_NONE, i);
    wheel.deviceKind = DK_MOUSE;
    wheel.globalIndex = static_cast<std::int32_t>(controls_.size());
    wheel.firstVKey = static_cast<std::int32_t>(vkeyCount_) - 2 + i;
    controls_.push_back(wheel);
  }
  AllocateVirtualKeys(vkeyCount_);
  LogFull("Allocating %d Virtual Keys", static_cast<int>(vkeyCount_));
  vkeys_[0].name = Vek::string("No Key");
  vkeys_[0].control = 0;

  // Counts buttons per device, so each device's default buttons start from its own first one.
  std::vector<int> buttonsSeen(devices_.size(), 0);
  // Key 0 means no key, so numbering starts at 1. From here n has to match the firstVKey that
  // ObjectStep gave each control.
  std::uint32_t n = 1;
  for (std::size_t c = 0; c < controls_.size(); ++c) {
    const tInputCtrl& control = controls_[c];
    LogFull("Virtual Key %d", static_cast<int>(n));
    LogFull("Create Virtual Key Type %d, Device Type %d", control.kind, control.deviceKind);
    LogFull("Key Name %s", control.name.CStr());
    if (n >= vkeyCount_) {
      LogGeneral("Error, Virtual Key out of bounds");
      continue;
    }
    // Checks the bound again because axes and POVs also fill keys after n. Button 0 means no
    // default, and emplace lets the first key that claims a button keep it.
    auto make = [&](std::uint32_t key, const Vek::string& name, std::int32_t button) {
      if (key >= vkeyCount_) return;
      tVirtualKey& k = vkeys_[key];
      k.name = name;
      k.control = static_cast<std::int32_t>(c);
      k.deviceControl = control.deviceIndex;
      k.button = button;
      if (button) defaultMap_.emplace(static_cast<std::uint32_t>(button), key);
    };
    const std::int32_t deviceKind = control.deviceKind & 0xFF;
    const bool x = control.deviceKind & DK_XAXIS, y = control.deviceKind & DK_YAXIS;
    if (control.device < 0) {
      make(n, control.name, control.dataOffset == 0 ? IDB_MOUSEWHEEL_UP : IDB_MOUSEWHEEL_DOWN);
      n += 1;
    } else if (IsButton(control.objectType)) {
      std::int32_t button = 0;
      int& seen = buttonsSeen[static_cast<std::size_t>(control.device)];
      if (deviceKind == DK_KEYBOARD) {
        // A keyboard key's default button is its data offset. It enters the default map from 1 to
        // IDB_LAST_KEY, while the layout map is keyed by what the Windows key code stands for.
        button = control.dataOffset;
        tVirtualKey& k = vkeys_[n];
        k.name = control.name;
        k.control = static_cast<std::int32_t>(c);
        k.deviceControl = control.deviceIndex;
        k.button = button;
        if (button > 0 && button <= IDB_LAST_KEY) defaultMap_.emplace(static_cast<std::uint32_t>(button), n);
        const std::uint32_t layout = KeyForWindowsVK(static_cast<std::uint32_t>(control.windowsKeyCode));
        if (control.windowsKeyCode && layout) layoutMap_.emplace(layout, n);
      } else {
        // Buttons are numbered in order of discovery: the third mouse button has seen at 2 and
        // gets IDB_MOUSE_BUTTON_LEFT + 2, the fourth gets 0 and has no default.
        if (deviceKind == DK_MOUSE && seen < kMouseButtons) button = IDB_MOUSE_BUTTON_LEFT + seen;
        if (deviceKind == DK_JOYSTICK1 && seen < kJoystickButtons) button = IDB_JOY1_BUTTON0 + seen;
        if (deviceKind == DK_JOYSTICK2 && seen < kJoystickButtons) button = IDB_JOY2_BUTTON0 + seen;
        make(n, control.name, button);
      }
      ++seen;
      n += 1;
    } else if (control.objectType & DIDFT_ABSAXIS) {
      std::int32_t base = 0;
      if (deviceKind == DK_JOYSTICK1) base = x ? IDB_JOY1_LEFT : y ? IDB_JOY1_UP : 0;
      if (deviceKind == DK_JOYSTICK2) base = x ? IDB_JOY2_LEFT : y ? IDB_JOY2_UP : 0;
      make(n, control.name + " down", base);
      // The two directions of an axis have neighbouring button codes. Without a base both stay 0;
      // adding 1 there would claim button 1.
      make(n + 1, control.name + " up", base ? base + 1 : 0);
      n += 2;
    } else if (control.objectType & DIDFT_RELAXIS) {
      std::int32_t base = 0;
      if (deviceKind == DK_MOUSE) base = x ? IDB_MOUSE_LEFT : y ? IDB_MOUSE_UP : 0;
      make(n, control.name + " down", base);
      make(n + 1, control.name + " up", base ? base + 1 : 0);
      n += 2;
    } else if (control.objectType & DIDFT_POV) {
      // PollDevice reports the four directions in this same order, so the two must change
      // together.
      static const char* const kDirections[] = {" left", " right", " up", " down"};
      for (std::uint32_t i = 0; i < 4; ++i) make(n + i, control.name + kDirections[i], 0);
      n += 4;
    }
  }
}

// Each key report may release or destroy the service: the polls stop at the
// first that does (SetVKeyState answers false), before the devices go.
void CDXInput::Update() {
  if (!BeginUpdate()) return;
  for (tInputDevice& device : devices_) {
    auto* record = static_cast<tDXDevice*>(device.backend);
    if (record && record->device && !PollDevice(device)) return;
  }
}

// False means that a key report ended the service, so neither the device nor its controls may be
// touched afterwards. Device errors answer true, which lets Update go on to the other devices.
bool CDXInput::PollDevice(tInputDevice& device) {
  auto* record = static_cast<tDXDevice*>(device.backend);
  HRESULT hr = record->device->Poll();
  if (FAILED(hr)) {
    // A lost device is taken back while the service is active, and its state is read from the next
    // step on. The effect is started again because losing the device stops it.
    if (hr == DIERR_NOTACQUIRED) {
      if (!active_) return true;
      hr = record->device->Acquire();
      if (SUCCEEDED(hr)) {
        if (record->effect) record->effect->Start(1, 0);
        return true;
      }
      LogGeneral("Acquire failed %x", static_cast<unsigned>(hr));
    } else {
      LogGeneral("Poll failed %x", static_cast<unsigned>(hr));
    }
    return true;
  }
  const std::size_t bytes = device.state.size() * 4;
  hr = record->device->GetDeviceState(static_cast<DWORD>(bytes), device.state.data());
  if (FAILED(hr)) {
    LogGeneral("GetDeviceState failed %x", static_cast<unsigned>(hr));
    return true;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(device.state.data());
  for (const tInputCtrl& listed : device.controls) {
    // Works on the entry in controls_ rather than the device's own copy, because a relative axis
    // keeps its previous reading there between polls.
    tInputCtrl& control = controls_[static_cast<std::size_t>(listed.globalIndex)];
    const auto offset = static_cast<std::size_t>(static_cast<std::uint32_t>(control.dataOffset));
    const auto k = static_cast<std::uint32_t>(control.firstVKey);
    // A control whose word lies outside the state buffer is never read; a
    // button needs only its byte.
    if (IsButton(control.objectType)) {
      // DirectInput sets the top bit of a button's byte while it is down.
      if (offset < bytes && !SetVKeyState(k, (data[offset] & 0x80) != 0)) return false;
      continue;
    }
    if (offset > bytes || bytes - offset < 4) continue;
    std::uint32_t word = 0;
    std::memcpy(&word, data + offset, sizeof word);
    const auto v = static_cast<std::int32_t>(word);
    if (control.objectType & DIDFT_ABSAXIS) {
      if (control.analogIndex >= 0) {
        tInputCtrl& analog = device.analogs[static_cast<std::size_t>(control.analogIndex)];
        analog.value = v;
        analogs_[static_cast<std::size_t>(analog.globalIndex)].value = v;
      }
      // The keys switch outside a dead zone around the middle. For a range of 0 to 65535 the
      // middle is 32767; with a dead zone of 1000 the first key is down below 31767 and the second
      // above 33767. The wide type keeps the span of two 32-bit ends from overflowing.
      const long long m = control.rangeLow + (static_cast<long long>(control.rangeHigh) - control.rangeLow) / 2;
      if (!SetVKeyState(k, v < m - deadZone_) || !SetVKeyState(k + 1, v > m + deadZone_)) return false;
    } else if (control.objectType & DIDFT_RELAXIS) {
      const long long d = static_cast<long long>(v) - control.rangeLow;
      // With a threshold of 2, going from 100 to 97 gives -3 and presses the first key. A change
      // within the threshold releases both.
      const bool moved = (d < 0 ? -d : d) > mouseThreshold_;
      if (!SetVKeyState(k, moved && d < 0) || !SetVKeyState(k + 1, moved && d >= 0)) return false;
      // Written after the reports, since control may be gone once one of them answers false.
      control.rangeLow = v;
    } else if (control.objectType & DIDFT_POV) {
      tInputCtrl* analog = control.analogIndex >= 0 ? &device.analogs[static_cast<std::size_t>(control.analogIndex)]
                                                    : nullptr;
      std::int32_t value = -1;
      bool left = false, right = false, up = false, down = false;
      // A centred POV has 0xFFFF in its low word; the value is then -1 and all four keys are
      // released.
      if ((word & 0xFFFF) != 0xFFFF) {
        // The angle arrives in hundredths of a degree, clockwise from up. The ranges overlap at
        // the diagonals: 4500 becomes 45 and presses right and up, 22500 becomes 225 and presses
        // left and down.
        const std::uint32_t a = word / 100;
        value = static_cast<std::int32_t>(a);
        left = a >= 225 && a <= 315;
        right = a >= 45 && a <= 135;
        up = a < 46 || a > 314;
        down = a >= 135 && a <= 225;
      }
      if (analog) {
        analog->value = value;
        analogs_[static_cast<std::size_t>(analog->globalIndex)].value = value;
      }
      if (!SetVKeyState(k, left) || !SetVKeyState(k + 1, right) || !SetVKeyState(k + 2, up) ||
          !SetVKeyState(k + 3, down))
        return false;
    }
  }
  return true;
}

LRESULT CDXInput::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const Vek::Watch lives(life_);
  const LRESULT result = OsBasicInput::WindowProc(hwnd, message, wParam, lParam);
  // The handlers down the chain may have destroyed the service.
  if (!lives.Lives()) return result;
  // Runs after the base handler, so active_ is read once that has seen the message. When the
  // window goes inactive the effect is stopped before the device is given up, because DirectInput
  // needs the device acquired to stop it.
  if (message == WM_ACTIVATE) {
    for (tInputDevice& device : devices_) {
      auto* record = static_cast<tDXDevice*>(device.backend);
      if (!record || !record->device) continue;
      if (active_) {
        record->device->Acquire();
        if (record->effect) record->effect->Start(1, 0);
      } else {
        if (record->effect) record->effect->Stop();
        record->device->Unacquire();
      }
    }
  }
  return result;
}

// Answers null for a bad index and for a device without an effect, so a non-null record can be
// used for force feedback straight away. HasForceFeedback turns the message off, as a missing
// effect is an ordinary answer there.
CDXInput::tDXDevice* CDXInput::Backend(std::uint32_t device, bool logMissingEffect) {
  if (device >= devices_.size()) {
    LogGeneral("Device index out of bounds");
    return nullptr;
  }
  auto* record = static_cast<tDXDevice*>(devices_[device].backend);
  if (!record || !record->effect) {
    if (logMissingEffect) LogGeneral("Accessing device with no effect available");
    return nullptr;
  }
  return record;
}

bool CDXInput::HasForceFeedback(std::uint32_t device) { return Backend(device, false) != nullptr; }

std::uint32_t CDXInput::ForceFeedbackAxes(std::uint32_t device) {
  tDXDevice* record = Backend(device, true);
  return record ? record->ffAxisCount : 0;
}

// Sets one axis and keeps the other's last direction, so two calls build up a combined force.
bool CDXInput::SetDeviceForce(std::uint32_t device, std::uint32_t axis, std::int32_t percent) {
  if (device >= devices_.size()) {
    LogGeneral("Device index out of bounds");
    return false;
  }
  auto* record = static_cast<tDXDevice*>(devices_[device].backend);
  if (!record || !record->effect) {
    LogGeneral("SetDeviceForce: Accessing Device with no effect available");
    return false;
  }
  if (axis >= record->ffAxisCount) {
    LogGeneral("SetDeviceForce: Axis index out of bounds");
    return false;
  }
  const std::int32_t limited = percent < -100 ? -100 : percent > 100 ? 100 : percent;
  // DirectInput counts force in steps of 1/10000, hence the factor 100. Axes at 60 and 80 percent
  // become 6000 and 8000, and the strength of the pair is 10000.
  record->directions[axis] = limited * 100;
  LONG magnitude = record->directions[0];
  if (record->ffAxisCount == 2) {
    const double d0 = record->directions[0], d1 = record->directions[1];
    magnitude = static_cast<LONG>(std::sqrt(d0 * d0 + d1 * d1));
  }
  DICONSTANTFORCE force{magnitude};
  // Just the members named by the flags of SetParameters are filled in; the axes stay as
  // CreateEffect set them.
  DIEFFECT effect{};
  effect.dwSize = sizeof(DIEFFECT);
  effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  effect.cAxes = record->ffAxisCount;
  effect.rglDirection = record->directions;
  effect.cbTypeSpecificParams = sizeof(DICONSTANTFORCE);
  effect.lpvTypeSpecificParams = &force;
  if (FAILED(record->effect->SetParameters(&effect, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START)))
    return false;
  record->effect->Start(1, 0);
  return true;
}

// Can be called repeatedly: without initialised_ it does nothing, which the destructor relies on
// after Stop. Each effect goes before its device and the devices before the DirectInput object;
// the flag falls last.
bool CDXInput::Release() {
  if (initialised_) {
    LogFull("DXInput Release");
    FreeVirtualKeys();
    for (tInputDevice& device : devices_) {
      device.state.clear();
      auto* record = static_cast<tDXDevice*>(device.backend);
      if (!record) continue;
      if (record->device) {
        if (record->effect) {
          record->effect->Stop();
          record->effect->Release();
        }
        record->device->Unacquire();
        record->device->Release();
      }
      delete record;
      device.backend = nullptr;
    }
    devices_.clear();
    controls_.clear();
    // The analog list and the maps name controls and keys of these devices.
    analogs_.clear();
    defaultMap_.clear();
    layoutMap_.clear();
    if (directInput_) directInput_->Release();
    directInput_ = nullptr;
    OsBasicInput::Release();
    LogFull("DXInput Release done");
    initialised_ = false;
  }
  return true;
}

}  // namespace Ostra
