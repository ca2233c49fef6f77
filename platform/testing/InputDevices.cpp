#include "platform/testing/InputDevices.h"

#include "platform/host/Headless.h"

namespace Platform::Test {

using Host::TheHeadlessDevices;

unsigned AddInputDevice(const Platform::Input::DeviceInfo& device) { return TheHeadlessDevices().Add(device); }

void RemoveInputDevice(unsigned id) { TheHeadlessDevices().devices.erase(id); }

void SetInputControl(unsigned id, size_t control, LONG value) {
  Host::HeadlessDevice* e = TheHeadlessDevices().Find(id);
  if (e && control < e->state.size()) e->state[control] = value;
}

void SetInputKey(unsigned id, int key, bool down) {
  Host::HeadlessDevice* e = TheHeadlessDevices().Find(id);
  if (!e) return;
  for (size_t i = 0; i < e->info.controls.size(); ++i)
    if (e->info.controls[i].key == key) e->state[i] = down ? 1 : 0;
}

LONG InputForce(unsigned id) {
  const Host::HeadlessDevice* e = TheHeadlessDevices().Find(id);
  return e ? e->force : 0;
}

unsigned InputReads() { return TheHeadlessDevices().reads; }

void ResetInputDevices() {
  TheHeadlessDevices().devices.clear();
  TheHeadlessDevices().reads = 0;
}

}  // namespace Platform::Test
