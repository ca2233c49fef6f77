/*
 * Adds standard keyboards, mice and joysticks to the headless host, sets their controls, and reads
 * back the force and the number of reads. The Add functions return the device number that the
 * other functions take; a number with no device is ignored, or gives a force of 0.
 */
#include "platform/testing/InputDevices.h"

#include "platform/host/Headless.h"
#include "platform/internal/InputDevices.h"

namespace Platform::Test {

using Host::TheHeadlessDevices;

unsigned AddStandardKeyboard(const std::vector<std::pair<std::string, int>>& extraKeys) {
  Input::DeviceInfo keyboard = Input::StandardKeyboard();
  // Extra keys go after the standard controls, so the indexes of those stay as they were.
  for (const auto& [name, key] : extraKeys) {
    Input::ControlInfo control;
    control.name = name;
    control.key = key;
    keyboard.controls.push_back(control);
  }
  return TheHeadlessDevices().Add(keyboard);
}

unsigned AddStandardMouse(int buttons) { return TheHeadlessDevices().Add(Input::StandardMouse(buttons)); }

unsigned AddStandardJoystick(const std::string& name, int axes, int buttons, int hats, int forceFeedbackAxes) {
  Input::DeviceInfo joystick = Input::StandardJoystick(name, axes, buttons, hats, forceFeedbackAxes > 0);
  // The first controls are taken to be the axes. With 4 axes and 2 of them with force feedback,
  // controls 0 and 1 get it, 2 and 3 do not.
  for (int i = 0; i < axes && i < static_cast<int>(joystick.controls.size()); ++i)
    joystick.controls[static_cast<size_t>(i)].forceFeedback = i < forceFeedbackAxes;
  return TheHeadlessDevices().Add(joystick);
}

void RemoveInputDevice(unsigned id) { TheHeadlessDevices().devices.erase(id); }

void SetInputControl(unsigned id, size_t control, LONG value) {
  Host::HeadlessDevice* e = TheHeadlessDevices().Find(id);
  // An index past the last control is ignored.
  if (e && control < e->state.size()) e->state[control] = value;
}

void SetInputKey(unsigned id, int key, bool down) {
  Host::HeadlessDevice* e = TheHeadlessDevices().Find(id);
  if (!e) return;
  // State runs parallel to the controls, and every control with this key is set, not just the
  // first.
  for (size_t i = 0; i < e->info.controls.size(); ++i)
    if (e->info.controls[i].key == key) e->state[i] = down ? 1 : 0;
}

LONG InputForce(unsigned id) {
  const Host::HeadlessDevice* e = TheHeadlessDevices().Find(id);
  return e ? e->force : 0;
}

unsigned InputReads() { return TheHeadlessDevices().reads; }

// The next device number is kept: a number is never handed out twice, so a
// device a program kept from before is gone, never one added after.
void ResetInputDevices() {
  Host::HeadlessDevices& table = TheHeadlessDevices();
  const Host::DeviceId next = table.next;
  table = Host::HeadlessDevices();
  table.next = next;
}

}  // namespace Platform::Test
