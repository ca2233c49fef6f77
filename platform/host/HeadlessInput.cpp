// The headless host's input devices: a table that starts with a standard
// keyboard and mouse, which scripted events move, and takes the devices tests
// add.
#include <algorithm>
#include <map>

#include "platform/Messages.h"
#include "platform/WindowManager.h"
#include "platform/host/Headless.h"
#include "platform/internal/InputDevices.h"

namespace Platform::Host {
namespace {

// The table comes in as a parameter because TheHeadlessDevices is still being initialised when
// this runs; calling it here would re-enter that. The keyboard becomes device 1 and the mouse 2.
void AddStandardDevices(HeadlessDevices& table) {
  table.Add(Platform::Input::StandardKeyboard());
  table.Add(Platform::Input::StandardMouse());
}

// Applies `change` to the control of each device of `type` that `pick`
// chooses (pick answers the control's index, or the control count for none).
template <class Pick, class Change>
void EachDevice(InputDeviceType type, Pick pick, Change change) {
  for (auto& [id, e] : TheHeadlessDevices().devices) {
    if (e.info.type != type) continue;
    const size_t i = pick(e.info.controls);
    // Add gives each control one state, so a pick of the control count falls outside and leaves
    // the device alone.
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
    // seen counts buttons only, as the kind is tested first: with n at 1 the first button compares
    // 0 and the second 1, whatever axes lie between.
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].kind == InputControlKind::Button && seen++ == n) return i;
    return controls.size();
  };
}

// The way from the cursor to the event's point moves the mice.
void MoveMice(const HostEvent& event) {
  // Without its window the event's client point has no place on the screen, so the mice stay put.
  if (!IsWindow(event.window)) return;
  POINT to = event.at;
  ClientToScreen(event.window, &to);
  POINT from{};
  GetCursorPos(&from);
  // From a cursor at 100,100 a move to 130,90 adds 30 and -10; moves add up until the device is
  // read.
  const LONG dx = to.x - from.x, dy = to.y - from.y;
  EachDevice(InputDeviceType::Mouse, RelativeAxis(InputAxis::X), [dx](LONG& v) { v += dx; });
  EachDevice(InputDeviceType::Mouse, RelativeAxis(InputAxis::Y), [dy](LONG& v) { v += dy; });
}

}  // namespace

DeviceId HeadlessDevices::Add(InputDeviceInfo info) {
  info.id = next++;
  HeadlessDevice e;
  // Rest is -1 for a POV (centred), the middle of its range for an absolute axis (0 to 1000 gives
  // 500) and 0 for the others.
  for (const InputControl& c : info.controls)
    e.state.push_back(c.kind == InputControlKind::Pov            ? -1
                      : c.kind == InputControlKind::AbsoluteAxis ? c.low + (c.high - c.low) / 2
                                                                 : 0);
  e.info = std::move(info);
  // info has been moved from, so the number is read back from e before that is moved too.
  const DeviceId id = e.info.id;
  devices[id] = std::move(e);
  return id;
}

// The pointer leads into the map: adding devices leaves it valid, erasing this one does not.
HeadlessDevice* HeadlessDevices::Find(DeviceId id) {
  auto it = devices.find(id);
  return it == devices.end() ? nullptr : &it->second;
}

HeadlessDevices& TheHeadlessDevices() {
  static HeadlessDevices* table = [] {
    auto* t = new HeadlessDevices();  // never destroyed: devices may be read during exit
    AddStandardDevices(*t);
    return t;
  }();
  return *table;
}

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
      // The mouse is brought to the click's point first; the button changes even if the window is
      // gone.
      MoveMice(event);
      const size_t n = event.button == HostEvent::Button::Left ? 0 : event.button == HostEvent::Button::Right ? 1 : 2;
      const LONG down = event.down ? 1 : 0;
      EachDevice(InputDeviceType::Mouse, NthButton(n), [down](LONG& v) { v = down; });
      return;
    }
    case HostEvent::Kind::Wheel: {
      const LONG delta = event.wheelSteps * WHEEL_DELTA;
      EachDevice(InputDeviceType::Mouse, RelativeAxis(InputAxis::Z), [delta](LONG& v) { v += delta; });
      return;
    }
    default: return;
  }
}

std::vector<InputDeviceInfo> Headless::InputDevices() {
  std::vector<InputDeviceInfo> list;
  for (const auto& [id, e] : TheHeadlessDevices().devices) list.push_back(e.info);
  // The map lists devices by number, and the stable sort keeps that order within each type.
  std::stable_sort(list.begin(), list.end(),
                   [](const InputDeviceInfo& a, const InputDeviceInfo& b) { return a.type < b.type; });
  return list;
}

bool Headless::InputDeviceAttached(DeviceId id) { return TheHeadlessDevices().Find(id) != nullptr; }

bool Headless::ReadInputDevice(DeviceId id, InputDeviceState& state) {
  HeadlessDevice* e = TheHeadlessDevices().Find(id);
  if (!e) return false;
  ++TheHeadlessDevices().reads;
  // The copy must be taken before the axes are cleared: moves of 30 and 5 read as 35, then as 0.
  // Buttons and absolute axes keep their values between reads.
  state = e->state;
  // Relative motion is reported once.
  for (size_t i = 0; i < e->info.controls.size(); ++i)
    if (e->info.controls[i].kind == InputControlKind::RelativeAxis) e->state[i] = 0;
  return true;
}

bool Headless::PlayForce(DeviceId id, LONG magnitude) {
  HeadlessDevice* e = TheHeadlessDevices().Find(id);
  if (!e || !e->info.forceFeedback) return false;
  e->force = magnitude;
  return true;
}

}  // namespace Platform::Host
