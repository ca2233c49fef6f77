// Test control of the headless host's input devices
// (platform/internal/InputDevices.h): devices added, changed and removed, the
// forces they were asked to play.
#pragma once

#include <cstddef>

#include "platform/internal/InputDevices.h"
#include "platform/Types.h"

namespace Platform::Test {
// The headless host's devices. Adding answers the new device's number.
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
// Removes every device of the headless host, its keyboard and mouse too.
void ResetInputDevices();
}  // namespace Platform::Test
