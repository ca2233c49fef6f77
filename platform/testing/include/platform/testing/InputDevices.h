// Test control of the headless host's input devices: devices added, changed
// and removed, the forces they were asked to play. DirectInput and the
// joystick functions see them as the machine's.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/Types.h"

namespace Platform::Test {

// The headless host's devices. Adding answers the new device's number.
// A standard keyboard: every key of the usual 105-key board with its
// scan-code number (1 to 211) and an English key name, and the extra keys
// given (name and number).
unsigned AddStandardKeyboard(const std::vector<std::pair<std::string, int>>& extraKeys = {});
// A mouse with X and Y, the wheel and `buttons` buttons.
unsigned AddStandardMouse(int buttons = 3);
// A joystick with `axes` absolute axes (X, Y, Z, RX, RY, RZ, sliders),
// `buttons` buttons and `hats` hats; force feedback (a constant force, as
// rumble plays) on its first `forceFeedbackAxes` axes.
unsigned AddStandardJoystick(const std::string& name, int axes, int buttons, int hats = 0, int forceFeedbackAxes = 0);
void RemoveInputDevice(unsigned id);
// Sets one control's value (for a relative axis: the motion to report next).
// The controls come in the order above: a joystick's axes, then its hats,
// then its buttons.
void SetInputControl(unsigned id, size_t control, LONG value);
// The keyboard key with the scan-code number `key` of the device goes down or up.
void SetInputKey(unsigned id, int key, bool down);
// The last force the device was asked to play (0 when none).
LONG InputForce(unsigned id);
// How often states were read since the reset.
unsigned InputReads();
// Removes every device of the headless host, its keyboard and mouse too.
void ResetInputDevices();

}  // namespace Platform::Test
