// The machine's input devices as the layer sees them: the current host's
// attached devices with their controls, their current states and the force
// a device is asked to play (the host reports them, platform/host/Host.h).
// DirectInput and the joystick functions read them here.
//
// The headless host holds a standard keyboard and mouse, which its scripted
// key and mouse events move, and the devices that tests add, change and
// remove.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace Platform::Input {

// The host's number of a device, stable while it is attached.
using DeviceId = std::uint32_t;

enum class DeviceType { Keyboard, Mouse, Joystick };
enum class ControlKind { AbsoluteAxis, RelativeAxis, Button, Pov };
enum class Axis { None, X, Y, Z, RX, RY, RZ, Slider };

struct ControlInfo {
  std::string name;
  ControlKind kind = ControlKind::Button;
  Axis axis = Axis::None;
  int key = 0;   // keyboard keys: the key number (scan code, 0x80 added for E0 keys)
  LONG low = 0;  // absolute axes: the range the values come in
  LONG high = 65535;
  bool forceFeedback = false;  // an axis that plays forces
};

struct DeviceInfo {
  DeviceId id = 0;
  DeviceType type = DeviceType::Joystick;
  std::string name;
  bool forceFeedback = false;  // it can play a constant force (rumble)
  std::vector<ControlInfo> controls;
};

// One value per control: absolute axes in their range, relative axes the
// motion since the previous read, buttons 0 or 1, hats hundredths of a
// degree clockwise from up or -1 when centred.
using DeviceState = std::vector<LONG>;

// The strongest constant force a device is asked to play.
inline constexpr LONG kFullForce = 10000;

// The current host's devices.
std::vector<DeviceInfo> Devices();
bool Attached(unsigned id);
// The device's state; false when it is no longer attached.
bool ReadState(unsigned id, DeviceState& state);
// Plays a constant force of 0 (none) to 10000 (full); false when the
// device cannot.
bool SetForce(unsigned id, LONG magnitude);

// A standard keyboard: every key of the usual 105-key board with its
// scan-code number (1 to 211) and an English key name.
DeviceInfo StandardKeyboard();
// A mouse with X and Y, the wheel and `buttons` buttons.
DeviceInfo StandardMouse(int buttons = 3);
// A joystick with `axes` absolute axes (X, Y, Z, RX, RY, RZ, sliders),
// `buttons` buttons and `hats` hats; with force feedback on X and Y.
DeviceInfo StandardJoystick(const std::string& name, int axes, int buttons, int hats = 0, bool forceFeedback = false);

}  // namespace Platform::Input
