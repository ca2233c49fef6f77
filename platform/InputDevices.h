// The machine's input devices as the layer sees them: the current host's
// attached devices with their controls, their current states and the force
// a device is asked to play (platform/host/Host.h). DirectInput and the
// joystick functions read them here.
//
// The headless host holds a standard keyboard and mouse, which its scripted
// key and mouse events move, and the devices that tests add, change and
// remove.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/host/Host.h"

namespace Platform::Input {

using DeviceType = Host::InputDeviceType;
using ControlKind = Host::InputControlKind;
using Axis = Host::InputAxis;
using ControlInfo = Host::InputControl;
using DeviceInfo = Host::InputDeviceInfo;
using DeviceState = Host::InputDeviceState;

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
DeviceInfo StandardJoystick(const std::string& name, int axes, int buttons, int hats = 0,
                            bool forceFeedback = false);
// The key name of a scan-code number ("" for none).
std::string KeyName(int key);

}  // namespace Platform::Input
