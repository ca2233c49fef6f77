// The headless host's input devices: a table that starts with a standard
// keyboard and mouse, which scripted events move, and takes the devices tests
// add (platform/testing/InputDevices.h).
#include "platform/host/Headless.h"

#include "platform/InputDevices.h"
#include "platform/WindowManager.h"
#include "platform/testing/InputDevices.h"

#include <algorithm>
#include <map>

namespace Platform::Host {
namespace {

constexpr LONG kWheelStep = 120;

struct Entry {
  InputDeviceInfo info;
  InputDeviceState state;
  LONG force = 0;
};

struct Table {
  std::map<DeviceId, Entry> devices;
  DeviceId next = 1;
  unsigned reads = 0;

  DeviceId Add(InputDeviceInfo info) {
    info.id = next++;
    Entry e;
    for (const InputControl& c : info.controls)
      e.state.push_back(c.kind == InputControlKind::Pov            ? -1
                        : c.kind == InputControlKind::AbsoluteAxis ? c.low + (c.high - c.low) / 2
                                                                   : 0);
    e.info = std::move(info);
    const DeviceId id = e.info.id;
    devices[id] = std::move(e);
    return id;
  }

  Entry* Find(DeviceId id) {
    auto it = devices.find(id);
    return it == devices.end() ? nullptr : &it->second;
  }

  void AddStandardDevices() {
    Add(Platform::Input::StandardKeyboard());
    Add(Platform::Input::StandardMouse());
  }
};

Table& TheTable() {
  static Table* table = [] {
    auto* t = new Table();  // never destroyed: devices may be read during exit
    t->AddStandardDevices();
    return t;
  }();
  return *table;
}

// Applies `change` to the control of each device of `type` that `pick`
// chooses (pick answers the control's index, or the control count for none).
template <class Pick, class Change>
void EachDevice(InputDeviceType type, Pick pick, Change change) {
  for (auto& [id, e] : TheTable().devices) {
    if (e.info.type != type) continue;
    const size_t i = pick(e.info.controls);
    if (i < e.state.size()) change(e.state[i]);
  }
}

auto RelativeAxis(InputAxis axis) {
  return [axis](const std::vector<InputControl>& controls) {
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].kind == InputControlKind::RelativeAxis && controls[i].axis == axis) return i;
    return controls.size();
  };
}

auto NthButton(size_t n) {
  return [n](const std::vector<InputControl>& controls) {
    size_t seen = 0;
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].kind == InputControlKind::Button && seen++ == n) return i;
    return controls.size();
  };
}

// The way from the cursor to the event's point moves the mice.
void MoveMice(const HostEvent& event) {
  if (!IsWindow(event.window)) return;
  POINT to = event.at;
  ClientToScreen(event.window, &to);
  POINT from{};
  GetCursorPos(&from);
  const LONG dx = to.x - from.x, dy = to.y - from.y;
  EachDevice(InputDeviceType::Mouse, RelativeAxis(InputAxis::X), [dx](LONG& v) { v += dx; });
  EachDevice(InputDeviceType::Mouse, RelativeAxis(InputAxis::Y), [dy](LONG& v) { v += dy; });
}

}  // namespace

void MoveHeadlessDevices(const HostEvent& event) {
  switch (event.kind) {
    case HostEvent::Kind::Key: {
      const int number = KeyNumber(event.key);
      if (!number) return;
      const LONG down = event.down ? 1 : 0;
      EachDevice(
          InputDeviceType::Keyboard,
          [number](const std::vector<InputControl>& controls) {
            for (size_t i = 0; i < controls.size(); ++i)
              if (controls[i].key == number) return i;
            return controls.size();
          },
          [down](LONG& v) { v = down; });
      return;
    }
    case HostEvent::Kind::MouseMove: MoveMice(event); return;
    case HostEvent::Kind::MouseButton: {
      MoveMice(event);
      const size_t n = event.button == HostEvent::Button::Left ? 0 : event.button == HostEvent::Button::Right ? 1 : 2;
      const LONG down = event.down ? 1 : 0;
      EachDevice(InputDeviceType::Mouse, NthButton(n), [down](LONG& v) { v = down; });
      return;
    }
    case HostEvent::Kind::Wheel: {
      const LONG delta = event.wheelSteps * kWheelStep;
      EachDevice(InputDeviceType::Mouse, RelativeAxis(InputAxis::Z), [delta](LONG& v) { v += delta; });
      return;
    }
    default: return;
  }
}

void ResetHeadlessInput() {
  Test::ResetInputDevices();
  TheTable().AddStandardDevices();
}

std::vector<InputDeviceInfo> Headless::InputDevices() {
  std::vector<InputDeviceInfo> list;
  for (const auto& [id, e] : TheTable().devices) list.push_back(e.info);
  std::stable_sort(list.begin(), list.end(),
                   [](const InputDeviceInfo& a, const InputDeviceInfo& b) { return a.type < b.type; });
  return list;
}

bool Headless::InputDeviceAttached(DeviceId id) { return TheTable().Find(id) != nullptr; }

bool Headless::ReadInputDevice(DeviceId id, InputDeviceState& state) {
  Entry* e = TheTable().Find(id);
  if (!e) return false;
  ++TheTable().reads;
  state = e->state;
  // Relative motion is reported once.
  for (size_t i = 0; i < e->info.controls.size(); ++i)
    if (e->info.controls[i].kind == InputControlKind::RelativeAxis) e->state[i] = 0;
  return true;
}

bool Headless::PlayForce(DeviceId id, LONG magnitude) {
  Entry* e = TheTable().Find(id);
  if (!e || !e->info.forceFeedback) return false;
  e->force = magnitude;
  return true;
}

}  // namespace Platform::Host

namespace Platform::Test {

using Host::TheTable;

unsigned AddInputDevice(const Platform::Input::DeviceInfo& device) { return TheTable().Add(device); }

void RemoveInputDevice(unsigned id) { TheTable().devices.erase(id); }

void SetInputControl(unsigned id, size_t control, LONG value) {
  Host::Entry* e = TheTable().Find(id);
  if (e && control < e->state.size()) e->state[control] = value;
}

void SetInputKey(unsigned id, int key, bool down) {
  Host::Entry* e = TheTable().Find(id);
  if (!e) return;
  for (size_t i = 0; i < e->info.controls.size(); ++i)
    if (e->info.controls[i].key == key) e->state[i] = down ? 1 : 0;
}

LONG InputForce(unsigned id) {
  const Host::Entry* e = TheTable().Find(id);
  return e ? e->force : 0;
}

unsigned InputReads() { return TheTable().reads; }

void ResetInputDevices() {
  TheTable().devices.clear();
  TheTable().reads = 0;
}

}  // namespace Platform::Test
