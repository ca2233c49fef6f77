// The machine's input devices as the layer sees them: a table of attached
// devices with their controls, their current states and the force a device
// is asked to play. DirectInput reads them from the current device source.
//
// The headless source (the default) holds devices that tests add, change and
// remove; its states change only when a test sets them.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform::Input {

enum class DeviceType { Keyboard, Mouse, Joystick };
enum class ControlKind { AbsoluteAxis, RelativeAxis, Button, Pov };
enum class Axis { None, X, Y, Z, RX, RY, RZ, Slider };

struct ControlInfo {
  std::string name;
  ControlKind kind = ControlKind::Button;
  Axis axis = Axis::None;
  int key = 0;                 // keyboard keys: the scan-code number (1 to 255)
  LONG low = 0;                // absolute axes: the range the values come in
  LONG high = 65535;
  bool forceFeedback = false;  // an axis that plays forces
};

struct DeviceInfo {
  unsigned id = 0;  // the source's number of the device, stable while it is attached
  DeviceType type = DeviceType::Joystick;
  std::string name;
  bool forceFeedback = false;
  std::vector<ControlInfo> controls;
};

// One value per control: absolute axes in their range, relative axes the
// motion since the previous read, buttons 0 or 1, hats hundredths of a
// degree clockwise from up or -1 when centred.
using DeviceState = std::vector<LONG>;

class IDeviceSource {
 public:
  virtual ~IDeviceSource() = default;
  // The attached devices, keyboards first, then mice, then the others.
  virtual std::vector<DeviceInfo> Devices() = 0;
  virtual bool Attached(unsigned id) = 0;
  // The device's state; false when it is no longer attached.
  virtual bool ReadState(unsigned id, DeviceState& state) = 0;
  // Plays a constant force of 0 (none) to 10000 (full); false when the
  // device cannot.
  virtual bool SetForce(unsigned id, LONG magnitude) = 0;
};

// The source DirectInput reads: the headless one unless another was set.
IDeviceSource& Source();
// Replaces the source (null: back to the headless one). Not owned.
void SetSource(IDeviceSource* source);

// A standard keyboard: every key of the usual 105-key board with its
// scan-code number (1 to 211) and an English key name.
DeviceInfo StandardKeyboard();
// A mouse with X and Y, the wheel and `buttons` buttons.
DeviceInfo StandardMouse(int buttons = 3);
// A joystick with `axes` absolute axes (X, Y, Z, RX, RY, RZ, sliders),
// `buttons` buttons and `hats` hats; with force feedback on X and Y.
DeviceInfo StandardJoystick(const std::string& name, int axes, int buttons, int hats = 0,
                            bool forceFeedback = false);
// The key name of a scan-code number ("" for none).
std::string KeyName(int key);

}  // namespace Platform::Input

namespace Platform::Test {
// The headless source's devices. Adding answers the new device's number.
unsigned AddInputDevice(const Platform::Input::DeviceInfo& device);
void RemoveInputDevice(unsigned id);
// Sets one control's value (for a relative axis: the motion to report next).
void SetInputControl(unsigned id, size_t control, LONG value);
// The keyboard key with the scan-code number `key` of the device goes down or up.
void SetInputKey(unsigned id, int key, bool down);
// The last force the device was asked to play (0 when none).
LONG InputForce(unsigned id);
// How often states were read since the reset.
unsigned InputReads();
// Removes every device of the headless source.
void ResetInputDevices();
}  // namespace Platform::Test
